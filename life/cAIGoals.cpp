/*
 * Builds plans and moves a cursor through them. A builder empties the list with Restart, appends
 * goals while Finished is still true, and lets Begin open the plan at index 0. Whoever carries the
 * plan out reads CurrentGoal and calls Advance until the cursor has passed the last goal. Goals
 * name their things through links in the environment's container, so building a plan needs
 * TheEnvironment.
 */
#include "life/cAIGoals.h"

#include "physics/cAILink.h"
#include "physics/cAIPosition.h"
#include "world/cAIEnvironment.h"
#include "world/cAIThings.h"
#include "world/cAIWorldCheck.h"

AIGoal::AIGoal(AIGoalList* list)
    : AIBaseObject(list), Spot(std::make_unique<AIPosition>(this)), List(list) {
    // Without an environment both links stay null, which UpdateSpot and HashFields allow for.
    if (TheEnvironment != nullptr) {
        GoalObject = TheEnvironment->Links->NewLinkFrom(this);
        Destination = TheEnvironment->Links->NewLinkFrom(this);
    }
}

AIGoal::~AIGoal() {
    if (TheEnvironment != nullptr) {
        TheEnvironment->Links->Remove(GoalObject);
        TheEnvironment->Links->Remove(Destination);
    }
}

std::string AIGoal::Describe() const { return "goal"; }

void AIGoal::UpdateSpot() {
    AIThing* object = GoalObject != nullptr ? GoalObject->TargetThing() : nullptr;
    // This is a copy, so moving Spot afterwards leaves the object where it is; once the object is
    // gone, Spot keeps its last value.
    if (object != nullptr) Spot->CopyFrom(*object->Position);
}

void AIGoal::HashFields(AIWorldHasher& h) const {
    h.Add(GoalObject != nullptr ? GoalObject->TargetId : int64_t{-1});
    h.Add(Destination != nullptr ? Destination->TargetId : int64_t{-1});
    h.Add(Action);
    h.Add(Reach);
    Spot->HashFields(h);
}

AIGoalList::AIGoalList() : TActiveList(true) {}

AIGoal* AIGoalList::AddGoal() {
    auto* goal = new AIGoal(this);
    Add(goal);
    return goal;
}

AIGoal* AIGoalList::CurrentGoal() const {
    // Also null while a plan is being built, since only Begin clears Finished.
    if (Finished || CurrentIndex < 0 || CurrentIndex >= Count()) return nullptr;
    return Goal(CurrentIndex);
}

AIGoal* AIGoalList::LastGoal() const {
    if (Finished || Count() == 0) return nullptr;
    return Goal(Count() - 1);
}

void AIGoalList::Advance() {
    // In a plan of five goals the cursor runs from 0 to 4, and the step from 4 to 5 sets Finished.
    CurrentIndex += 1;
    if (CurrentIndex >= Count()) Finished = true;
}

void AIGoalList::Abandon() {
    while (!Finished) Advance();
}

void AIGoalList::Restart() {
    Clear();
    CurrentIndex = 0;
    Finished = true;
}

void AIGoalList::Begin() {
    CurrentIndex = 0;
    Finished = Count() == 0;
}

AIGoal* AIGoalList::AddGoal(int32_t action, AIThing* object, float reach) {
    AIGoal* goal = AddGoal();
    goal->Action = action;
    goal->Reach = reach;
    if (object != nullptr) goal->GoalObject->LinkTo(object);
    return goal;
}

void AIGoalList::PlanFetch(int32_t mode, AIThing* object, AIThing* destination) {
    // Comes before the checks, so even a call that builds nothing throws the old plan away.
    Restart();
    if (mode != 1 || object == nullptr || destination == nullptr) return;
    AddGoal(ActGoTo, object, 0.5f);
    AddGoal(ActGrab, object, 0);
    // Stop within hand-over reach: the hand-over gives to the nearest thing within 2.5, and
    // the receiver only takes what is nearer than 1.5 to it.
    AddGoal(ActGoTo, destination, 1.0f);
    AddGoal(ActGive, destination, 0);
    AddGoal(ActStandBefore, destination, 5);
    Begin();
}

void AIGoalList::PlanKickTo(int32_t mode, AIThing* object, AIThing* destination) {
    Restart();
    if (mode != 1 || object == nullptr || destination == nullptr) return;
    // KickTowards tests no distance itself, so this walk is what brings the bot to the object
    // before the kick.
    AddGoal(ActGoTo, object, 0.5f);
    AIGoal* kick = AddGoal(ActKickTo, object, 0);
    kick->Destination->LinkTo(destination);
    Begin();
}

void AIGoalList::PlanGoTo(AIThing* object, float distance) {
    Restart();
    if (object == nullptr) return;
    AddGoal(ActGoTo, object, distance);
    Begin();
}

void AIGoalList::PlanStandBefore(AIThing* object, float distance) {
    Restart();
    if (object == nullptr) return;
    AddGoal(ActStandBefore, object, distance);
    Begin();
}

void AIGoalList::HashFields(AIWorldHasher& h) const {
    h.Add(CurrentIndex);
    h.Add(Finished);
    h.Add(Count());
    for (int32_t i = 0; i < Count(); ++i) Goal(i)->HashFields(h);
}
