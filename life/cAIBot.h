#pragma once
// The bot: a creature driven by command words written into its four slots.

#include <cstdint>
#include <string>

#include "life/cAICreature.h"

/// The four command slots of a bot.
enum class AIBotSlot { None, Move, Turn, Jump, Action };

/// Whoever drives the bot writes words into the slots between ticks; the bot carries out each
/// slot's word once at its next living tick and empties the slot.
class AIBot : public AICreature {
public:
    /// Health 1000, heading a quarter turn.
    explicit AIBot(AIThingList* owner);

    std::string MoveCommand;    ///< "MOVE", "RUN" or "MOVEBACK"
    std::string TurnCommand;    ///< "TURNLEFT", "TURNRIGHT", "SHIFTLEFT" or "SHIFTRIGHT"
    std::string JumpCommand;    ///< "JUMP" or "JETPACK"
    std::string ActionCommand;  ///< "KICK", "GRAB", "EAT", "BOMB" ... (see Act)
    float KickCharge = 0;       ///< built up while "KICK" keeps arriving
    int32_t LastJumpTick = 0;   ///< the reality's TickCount at the last jump
    int32_t LastBombTick = 0;   ///< the reality's TickCount at the last bomb

    /// "bot + Health: " with Health, a blank and the position's describing string.
    std::string Describe() const override;
    /// The bot's tick: the living step, then the kick release and the four slots in the order
    /// move, action, jump, turn. A dead bot leaves its slots as they are.
    void Act() override;

    /// Replaces the word in the movement slot.
    void SetMoveCommand(const std::string& word);
    /// Writes the word into the one slot that knows it, replacing what waits there; false (and
    /// no slot touched) for a word of no slot. For drivers that hold words without their slots.
    bool SetCommand(const std::string& word);
    /// The slot that knows the word, or None.
    static AIBotSlot SlotOfWord(const std::string& word);
    /// Throws a bomb forward and up, at most once in 8 ticks of the reality.
    void DropBomb();

    /// The four slots, KickCharge, LastJumpTick and LastBombTick.
    void HashFields(AIWorldHasher& h) const override;

private:
    void DoMoveWord(const std::string& word);
    void DoActionWord(const std::string& word);
    void DoJumpWord(const std::string& word);
    void DoTurnWord(const std::string& word);
    bool OnLand() const;
    float HorizontalSpeed() const;
    void Push(float direction, float magnitude);
};
