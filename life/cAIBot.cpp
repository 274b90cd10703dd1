// The bot: its tick and the words of its four command slots.
//
//   1. construction, Describe
//   2. the tick
//   3. the words of each slot
//   4. DropBomb
#include "life/cAIBot.h"

#include <algorithm>
#include <iterator>
#include <numbers>

#include "physics/cAIExplosions.h"
#include "physics/cAIVibes.h"
#include "world/cAIEnvironment.h"
#include "world/cAIRandom.h"
#include "world/cAIReality.h"
#include "world/cAIWorldCheck.h"

namespace {

constexpr float QuarterTurn = 1.5707964f;
// Five degrees, as the single-precision value the turn words have always used.
constexpr float TurnStep = 0.0872664600610733f;
// Both pauses count ticks of the reality. LastJumpTick starts at 0, so a new bot's JUMP is refused
// while TickCount is below 54.
constexpr int32_t JumpPause = 54;
constexpr int32_t BombPause = 8;

// Without a reality the clock stands at 0.
int32_t Now() { return TheReality != nullptr ? TheReality->TickCount : 0; }

} // namespace

// 1. construction, Describe ----------------------------------------------------------------

AIBot::AIBot(AIThingList* owner) : AICreature(owner)
{
    Health = 1000;
    Position->SetDirection(QuarterTurn);
}

std::string AIBot::Describe() const { return "bot + Health: " + std::to_string(Health) + " " + Position->Describe(); }

void AIBot::SetMoveCommand(const std::string& word) { MoveCommand = word; }

// Matches whole words, case included. The lists go together with the Do...Word chains below: a
// word missing here cannot arrive through SetCommand, and one listed here but absent from its
// chain would be stored and cleared without effect.
AIBotSlot AIBot::SlotOfWord(const std::string& word)
{
    static const char* const moveWords[] = {"MOVE", "RUN", "MOVEBACK"};
    static const char* const turnWords[] = {"TURNLEFT", "TURNRIGHT", "SHIFTLEFT", "SHIFTRIGHT"};
    static const char* const jumpWords[] = {"JUMP", "JETPACK"};
    static const char* const actionWords[] = {"KICK", "KICKRETURN", "GRAB", "DROP", "THROW", "BONK", "GIVE", "USE",
                                              "USE1", "USE2",       "USE3", "USE4", "USE5",  "EAT",  "BOMB"};
    const auto knows
        = [&word](const auto& words) { return std::find(std::begin(words), std::end(words), word) != std::end(words); };
    if (knows(moveWords)) return AIBotSlot::Move;
    if (knows(turnWords)) return AIBotSlot::Turn;
    if (knows(jumpWords)) return AIBotSlot::Jump;
    if (knows(actionWords)) return AIBotSlot::Action;
    return AIBotSlot::None;
}

// Each slot holds one word, so MOVE followed by RUN before the next tick leaves just RUN, while
// RUN and JUMP wait side by side.
bool AIBot::SetCommand(const std::string& word)
{
    switch (SlotOfWord(word)) {
    case AIBotSlot::Move: MoveCommand = word; return true;
    case AIBotSlot::Turn: TurnCommand = word; return true;
    case AIBotSlot::Jump: JumpCommand = word; return true;
    case AIBotSlot::Action: ActionCommand = word; return true;
    case AIBotSlot::None: break;
    }
    return false;
}

// 2. the tick --------------------------------------------------------------------------------

void AIBot::Act()
{
    AICreature::Act();
    if (IsDead()) return;
    Health += 1; // a living bot does not starve
    // The charge is spent even when the cooldown refuses the kick.
    if (KickCharge != 0 && ActionCommand != "KICK") {
        // Any tick without KICK in the action slot releases the charge, an empty slot included.
        // Ten ticks of KICK build 0.1 and kick with 0.25; the full charge of 0.5 kicks with 0.65.
        // This runs before the action slot, so a DROP or THROW that ends the charging comes after
        // the kick.
        Kick(KickCharge + 0.15f);
        KickCharge = 0;
    }
    // The order of the slots matters: DoMoveWord looks at JumpCommand, so the jump slot must still
    // be full here, and the turn comes last, so this tick's pushes use the heading from before it.
    if (!MoveCommand.empty()) {
        DoMoveWord(MoveCommand);
        // The word is passed by reference to the slot itself, so the slot is emptied after the
        // call, not before it.
        MoveCommand.clear();
    }
    if (!ActionCommand.empty()) {
        DoActionWord(ActionCommand);
        ActionCommand.clear();
    }
    if (!JumpCommand.empty()) {
        DoJumpWord(JumpCommand);
        JumpCommand.clear();
    }
    if (!TurnCommand.empty()) {
        DoTurnWord(TurnCommand);
        TurnCommand.clear();
    }
}

bool AIBot::OnLand() const { return Position->H == 0; }

float AIBot::HorizontalSpeed() const { return Position->Velocity->HorizontalMagnitude(); }

void AIBot::Push(float direction, float magnitude) { Position->AppliedForce->AddHorizontal(direction, magnitude); }

// 3. the words ---------------------------------------------------------------------------------

// The speed tests are a governor: a push is given in full below the limit or not at all, so a
// bot walks up to 0.5 and runs up to 1.0.
void AIBot::DoMoveWord(const std::string& word)
{
    // The move slot is read before the jump slot, so a waiting jump word means a jump this tick.
    const bool footing = OnLand() && JumpCommand.empty();
    // With footing a step pushes 0.175, against 0.04 in the air or with a jump waiting. RUN pushes
    // 0.5 either way.
    if (word == "MOVE") {
        if (HorizontalSpeed() < 0.5f) Push(Position->Direction, footing ? 0.175f : 0.04f);
    } else if (word == "RUN") {
        if (HorizontalSpeed() < 1.0f) Push(Position->Direction, 0.5f);
    } else if (word == "MOVEBACK") {
        // Half a turn added to the heading drives the bot backwards while it keeps facing
        // forwards.
        if (HorizontalSpeed() < 0.5f) Push(Position->Direction + std::numbers::pi_v<float>, footing ? 0.1f : 0.05f);
    }
}

void AIBot::DoActionWord(const std::string& word)
{
    if (word == "KICK") {
        // Nothing is kicked yet: each tick of KICK adds 0.01, reaching the cap after about 50
        // ticks, and Act lets the kick go once the word stops coming.
        KickCharge = std::min(KickCharge + 0.01f, 0.5f);
    } else if (word == "KICKRETURN") {
        KickReturn();
    } else if (word == "GRAB") {
        Grab();
    } else if (word == "DROP") {
        Drop();
    } else if (word == "THROW") {
        Throw();
    } else if (word == "BONK") {
        Bonk();
    } else if (word == "GIVE") {
        Give();
    } else if (word == "USE" || word == "USE1") {
        // The words count from one and UseHeld from zero, so USE5 asks for 4; a plain USE means
        // the same as USE1.
        UseHeld(0);
    } else if (word == "USE2") {
        UseHeld(1);
    } else if (word == "USE3") {
        UseHeld(2);
    } else if (word == "USE4") {
        UseHeld(3);
    } else if (word == "USE5") {
        UseHeld(4);
    } else if (word == "EAT") {
        if (Feed(128)) EmitVibe(sndCrunch, 1);
    } else if (word == "BOMB") {
        DropBomb();
    }
}

void AIBot::DoJumpWord(const std::string& word)
{
    if (word == "JETPACK") {
        // The jetpack has no pause and lifts on every tick that brings the word.
        Position->AppliedForce->DH += 0.04f;
    } else if (word == "JUMP") {
        const int32_t now = Now();
        // The subtraction is done in 64 bits so that distant tick values cannot overflow. After a
        // jump at tick 100, one at 153 is refused and one at 154 goes.
        if (static_cast<int64_t>(now) - LastJumpTick >= JumpPause) {
            Position->AppliedForce->DH += 0.6f;
            // Only a jump that happens restarts the wait. Act clears a refused word all the same,
            // so the driver has to send it again.
            LastJumpTick = now;
        }
    }
}

void AIBot::DoTurnWord(const std::string& word)
{
    constexpr float quarter = std::numbers::pi_v<float> / 2;
    if (word == "TURNLEFT") {
        // A turn word changes the heading at once by five degrees, so 72 of them make a full
        // circle.
        Position->TurnLeftBy(TurnStep);
    } else if (word == "TURNRIGHT") {
        Position->TurnRightBy(TurnStep);
    } else if (word == "SHIFTLEFT") {
        // A shift pushes at right angles to the heading without turning the bot, and shares the
        // walking limit of 0.5 on total horizontal speed.
        if (HorizontalSpeed() < 0.5f) Push(Position->Direction - quarter, 0.1f);
    } else if (word == "SHIFTRIGHT") {
        if (HorizontalSpeed() < 0.5f) Push(Position->Direction + quarter, 0.1f);
    }
}

// 4. DropBomb ----------------------------------------------------------------------------------

void AIBot::DropBomb()
{
    const int32_t now = Now();
    // After an attempt at tick 100, the next can pass at 108.
    if (static_cast<int64_t>(now) - LastBombTick < BombPause) return;
    // The wait starts before the world is asked, so a refused bomb still blocks the next one.
    LastBombTick = now;
    auto* bomb = static_cast<AIBomb*>(TheEnvironment->ThingList->CreateThing(tkBomb));
    // The cast keeps a null pointer null, so this test still catches a bomb that was not made.
    if (bomb == nullptr) return;
    AIPosition& p = *bomb->Position;
    p.CopyFrom(*Position);
    // The bomb starts with the bot's own velocity, and the throw comes on top as a force.
    p.Velocity->Assign(*Position->Velocity);
    // The spread is centred on the heading: a Random() of 0.5 throws straight ahead, and 0 throws
    // 0.125 radians to one side.
    const float yaw = Position->Direction + Random() * 0.25f - 0.125f;
    p.AppliedForce->SetPolar(yaw, 0.3f, 0.6f);
    bomb->FuseTime = 160;
    bomb->Style = 0;
    bomb->Strength = 0.15f;
    bomb->Decay = 0.025f;
    bomb->Radius = 25;
}

// Waiting words, the charge and both tick marks decide what later ticks do, so worlds that differ
// in them alone must feed different values to the hash. A new field that carries over between
// ticks belongs here too.
void AIBot::HashFields(AIWorldHasher& h) const
{
    AICreature::HashFields(h);
    h.Add(MoveCommand);
    h.Add(TurnCommand);
    h.Add(JumpCommand);
    h.Add(ActionCommand);
    h.Add(KickCharge);
    h.Add(LastJumpTick);
    h.Add(LastBombTick);
}
