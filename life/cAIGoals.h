#pragma once
// Goals and plans: a plan is an ordered list of small steps (walk to a thing, take it,
// hand it over, stand before it, kick it somewhere) that a self-driving bot works
// through one at a time. The four plan builders make whole plans.

#include <cstdint>
#include <memory>
#include <string>

#include "world/cAIBaseObject.h"

class AILink;
class AIPosition;
class AIThing;
class AIGoalList;
class AIWorldHasher;

/// Action codes of a goal; any other code makes the goal wait for ever.
constexpr int32_t ActGoTo = 2;
constexpr int32_t ActGrab = 4;
constexpr int32_t ActStandBefore = 9;
constexpr int32_t ActGive = 10;
constexpr int32_t ActKickTo = 12;

/// One step of a plan. Owned by its goal list; owns its Spot and its two links, which live
/// in the environment's link container and so empty themselves when their thing leaves.
class AIGoal : public AIBaseObject {
public:
    /// Needs TheEnvironment (for the link container). The list is the goal's Owner; it is not
    /// owned by the goal.
    explicit AIGoal(AIGoalList* list);
    /// Takes both links out of the link container, which frees them.
    ~AIGoal() override;

    AILink* GoalObject = nullptr;   ///< the thing acted on; owned by the link container
    AILink* Destination = nullptr;  ///< the thing acted towards (kicks only)
    int32_t Action = 0;
    float Reach = 0;
    std::unique_ptr<AIPosition> Spot;
    AIGoalList* List = nullptr;  ///< the plan that owns this goal

    /// "goal".
    std::string Describe() const override;
    /// Spot takes the GoalObject's place and heading; nothing when the object is gone.
    void UpdateSpot();
    void HashFields(AIWorldHasher& h) const;
};

/// A plan with its cursor. Owns its goals. Idle (Finished) until a builder fills it.
class AIGoalList : public TActiveList {
public:
    AIGoalList();

    int32_t CurrentIndex = 0;
    bool Finished = true;

    /// Appends a new goal owned by the list and returns it.
    AIGoal* AddGoal();
    bool IsActive() const { return !Finished; }
    /// The goal under the cursor; only while active.
    AIGoal* CurrentGoal() const;
    /// The last goal of the list; only while active.
    AIGoal* LastGoal() const;
    AIGoal* Goal(int32_t index) const { return static_cast<AIGoal*>(Item(index)); }
    void Advance();
    /// Passes every remaining goal; the goals stay in the list.
    void Abandon();

    /// Each builder frees the old plan first. It builds nothing (and leaves the list empty and
    /// Finished) when a thing is missing, and the two moded builders build only for mode 1.
    /// Carry the object to the destination creature.
    void PlanFetch(int32_t mode, AIThing* object, AIThing* destination);
    /// Reach the object and kick it towards the destination.
    void PlanKickTo(int32_t mode, AIThing* object, AIThing* destination);
    void PlanGoTo(AIThing* object, float distance);
    void PlanStandBefore(AIThing* object, float distance);

    void HashFields(AIWorldHasher& h) const;

private:
    /// Empties the list and returns it to idle.
    void Restart();
    /// Marks a freshly built plan active from its first goal.
    void Begin();
    AIGoal* AddGoal(int32_t action, AIThing* object, float reach);
};
