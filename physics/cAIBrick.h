#pragma once
// Bricks and the goal nets.

#include <cstdint>

#include "physics/cAILink.h"
#include "world/cAIThings.h"

class AIGlobalBot;

/// A solid box; it has no behaviour of its own.
class AIBrick : public AIThing {
public:
    explicit AIBrick(AIThingList* owner);
};

/// A goal: counts a ball that comes within CatchRadius, sends it back to the middle and tells
/// the squads.
class AINet : public AIThing {
public:
    /// Makes the Squad link in the environment's link container.
    explicit AINet(AIThingList* owner);
    /// Takes the Squad link out of its container, which frees it.
    ~AINet() override;

    int32_t Score = 0;
    float CatchRadius = 3.0f;
    /// The squad defending this net; owned by the link container and cut when the squad leaves
    /// the world, so the net never points at a freed squad. Read it through SquadBot.
    AILink* Squad = nullptr;

    /// The defending squad, or null when none is linked.
    AIGlobalBot* SquadBot() const;
    /// Makes the squad this net's defender (null leaves the link as it is).
    void SetSquad(AIGlobalBot* squad);

    /// ScoreGoal when a ball is within CatchRadius. Does not age the net.
    void Act() override;
    /// Counts the nearest ball within CatchRadius, puts it back above the middle and makes every
    /// squad drop its plans. At most one ball a call.
    void ScoreGoal();
    /// 0 clears the score, 1 adds one, 2 takes one off.
    void Use(int32_t mode) override;

    void HashFields(AIWorldHasher& h) const override;
};
