#pragma once
// Self-driving bots and their squads. A Questrel bot belongs to a squad that pairs it
// with a net to defend and a net to attack; its role (keeper, striker, support) decides
// the plan it makes when it has none, and every tick it pursues the current goal of its
// plan by setting its own command slots, facing, stepping and kicking. The squad also
// runs the user's errands.

#include <cstdint>
#include <memory>

#include "life/cAIBot.h"
#include "life/cAIGoals.h"
#include "life/cAILife.h"

class AIGlobalBot;
class AINet;

/// Roles of a Questrel bot in its squad.
constexpr int32_t Keeper = 0;
constexpr int32_t Striker = 1;
constexpr int32_t Support = 2;

class AIQuestrel : public AIBot {
public:
    /// Joins (or founds) a squad and takes its role from it. Needs TheEnvironment.
    explicit AIQuestrel(AIThingList* owner);
    /// Leaves its squad's members and frees its plan.
    ~AIQuestrel() override;

    /// The bot's squad, not owned. Set exactly while the bot is one of the squad's members;
    /// the squad clears it when it leaves the world or is freed.
    AIGlobalBot* Squad = nullptr;
    std::unique_ptr<AIGoalList> Plan;
    bool Controlled = false;  ///< the user's bot: no plans of its own
    int32_t Role = Striker;

    void Act() override;
    /// Makes the plan that the role asks for; may make none.
    void MakePlan();

    void HashFields(AIWorldHasher& h) const override;

private:
    void PursueGoTo(AIGoal& goal);
    void PursueGrab(AIGoal& goal);
    void PursueStandBefore(AIGoal& goal);
    void PursueGive(AIGoal& goal);
    void PursueKickTo(AIGoal& goal);
};

/// A squad: the group of Questrel bots that defend one net and attack the other.
/// Made by the thing list's factory; owned by the thing list.
class AIGlobalBot : public AILivingGroup {
public:
    /// Makes the two nets when the world has none, else takes the nets already there.
    /// Needs TheEnvironment.
    explicit AIGlobalBot(AIThingList* owner);
    /// Clears the Squad of its remaining members.
    ~AIGlobalBot() override;

    AILink* OwnNet = nullptr;       ///< the net defended; owned by the link container
    AILink* OpponentNet = nullptr;  ///< the net played towards; owned by the link container
    int32_t Side = 0;               ///< 0 when this squad made the nets, 1 when it took them

    /// The nets while they are in the world, else null.
    AINet* GetOwnNet() const;
    AINet* GetOpponentNet() const;

    /// The group step; a squad that has left lets its members go and hands its net back to
    /// another squad that defends it.
    void Act() override;
    /// The nearest idle member takes the thing to the destination; nothing when none is idle.
    /// Returns the member that took the errand, or none.
    AIQuestrel* FetchErrand(AIThing* destination, AIThing* thing);
    /// The nearest idle member kicks the ball to the destination; nothing when none is idle.
    /// Returns the member that took the errand, or none.
    AIQuestrel* KickReturnErrand(AIThing* destination, AIThing* ball);
    /// Abandons the plan of every member.
    void AbandonPlans();

    void HashFields(AIWorldHasher& h) const override;

private:
    /// The member that is neither controlled nor busy and is nearest to the thing.
    AIQuestrel* IdleMemberNearest(const AIThing& thing) const;
    /// Clears the Squad of every member and empties Members.
    void DisbandMembers();
    /// Links the own net, when nothing defends it, to the first other squad whose own net it is.
    void HandOverNet();
};
