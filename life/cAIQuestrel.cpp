// Contents: finding squads and nets in the world; the Questrel bot (creation, tick,
// planning by role, the five goal actions); the squad (creation, group step, errands).

#include "life/cAIQuestrel.h"

#include "physics/cAIBrick.h"
#include "world/cAIEnvironment.h"
#include "world/cAIReferenceLists.h"
#include "world/cAIWorldCheck.h"

namespace {

AIThingReferenceList& Present() { return *TheEnvironment->ThingList->Present; }

// Things marked for removal stay in Present until the end of the tick; a new bot or squad
// must not pick them, or it would hold on to something that is about to go.
int32_t CountInWorld(ThingKind kind) {
    int32_t count = 0;
    for (int32_t i = 0; i < Present().Count(); ++i) {
        const AIThing* t = Present().Thing(i);
        if (t->Kind == kind && t->InWorld) ++count;
    }
    return count;
}

AIThing* FirstInWorld(ThingKind kind) {
    for (int32_t i = 0; i < Present().Count(); ++i) {
        AIThing* t = Present().Thing(i);
        if (t->Kind == kind && t->InWorld) return t;
    }
    return nullptr;
}

// Searches from the end, so with two squads or two nets in the world it finds the one that
// FirstInWorld does not.
AIThing* LastInWorld(ThingKind kind) {
    for (int32_t i = Present().Count() - 1; i >= 0; --i) {
        AIThing* t = Present().Thing(i);
        if (t->Kind == kind && t->InWorld) return t;
    }
    return nullptr;
}

}  // namespace

// --- The Questrel bot

AIQuestrel::AIQuestrel(AIThingList* owner) : AIBot(owner), Plan(std::make_unique<AIGoalList>()) {
    Controlled = false;
    AIGlobalBot* squad = nullptr;
    // With fewer than two squads in the world the bot founds a new one; otherwise it joins the
    // smaller of the first and the last. Member counts of 2 and 1 send it to the last, equal
    // counts to the first.
    if (CountInWorld(tkGlobalBot) < 2) {
        squad = dynamic_cast<AIGlobalBot*>(TheEnvironment->ThingList->CreateThing(tkGlobalBot));
    } else {
        auto* first = dynamic_cast<AIGlobalBot*>(FirstInWorld(tkGlobalBot));
        auto* last = dynamic_cast<AIGlobalBot*>(LastInWorld(tkGlobalBot));
        squad = (last != nullptr && first != nullptr && last->Members->Count() < first->Members->Count())
                    ? last
                    : first;
    }
    // Counted before the bot adds itself, so 0 means it is the founder. Without a squad it also
    // becomes a Striker, but MakePlan then plans nothing.
    const int32_t before = squad != nullptr ? squad->Members->Count() : 0;
    Role = before == 0 ? Striker : before == 1 ? Keeper : Support;
    if (squad != nullptr) {
        Squad = squad;
        squad->Members->Add(this);
    }
}

AIQuestrel::~AIQuestrel() {
    // The member list does not own its bots, so a freed bot would stay in it as a dangling
    // pointer. Squad is null here if the squad disbanded first.
    if (Squad != nullptr) Squad->Members->Remove(this);
    Plan.reset();
}

void AIQuestrel::Act() {
    AIBot::Act();
    if (Controlled || IsDead()) return;
    // LastGoal and CurrentGoal may be asked only of an active plan, so an idle bot plans and
    // returns. The first step of the new plan is pursued in the next tick.
    if (!Plan->IsActive()) {
        MakePlan();
        return;
    }
    // The thing was brought to a creature that now has a ball: the errand is over.
    if (auto* receiver = dynamic_cast<AICreature*>(Plan->LastGoal()->GoalObject->TargetThing());
        receiver != nullptr && receiver->Holding->TargetKind() == tkBall) {
        Plan->Abandon();
        return;
    }
    AIGoal& goal = *Plan->CurrentGoal();
    switch (goal.Action) {
        case ActGoTo: PursueGoTo(goal); break;
        case ActGrab: PursueGrab(goal); break;
        case ActStandBefore: PursueStandBefore(goal); break;
        case ActGive: PursueGive(goal); break;
        case ActKickTo: PursueKickTo(goal); break;
        default: break;  // an unknown step waits until the plan is replaced
    }
}

// Called on every tick in which the bot is idle. A builder given a null ball or net leaves the
// plan Finished, so the bot simply asks again on its next tick.
void AIQuestrel::MakePlan() {
    if (Squad == nullptr) return;
    AIThingReferenceList& present = Present();
    AINet* opponent = Squad->GetOpponentNet();
    switch (Role) {
        case Striker:
            Plan->PlanKickTo(1, present.NearestOfKind(tkBall, *Position, 100), opponent);
            break;
        case Support:
            if (present.AnyOfKindWithin(tkBall, *Position, 5))
                Plan->PlanKickTo(1, present.NearestOfKind(tkBall, *Position, 5), opponent);
            break;
        case Keeper: {
            AINet* own = Squad->GetOwnNet();
            if (own == nullptr) break;
            // The ball is looked for around the net, not around the keeper. A keeper 20 away walks
            // back until it is within 12; the gap between 12 and 15 keeps it from setting out
            // again at every small drift. Inside CatchRadius it steps out to stand in front of the
            // net.
            const AIPosition& net = *own->Position;
            if (present.AnyOfKindWithin(tkBall, net, 15))
                Plan->PlanKickTo(1, present.NearestOfKind(tkBall, net, 15), opponent);
            else if (Position->DistanceXY(net) > 15)
                Plan->PlanGoTo(own, 12);
            else if (Position->DistanceXY(net) < own->CatchRadius)
                Plan->PlanStandBefore(own, own->CatchRadius + 1);
            break;
        }
        default: break;
    }
}

void AIQuestrel::PursueGoTo(AIGoal& goal) {
    AIThing* object = goal.GoalObject->TargetThing();
    if (object == nullptr) return;
    if (Holding->IsLinked() && Holding->Target == object) Plan->Advance();
    // Refreshed every tick, so the bot follows a thing that moves.
    goal.UpdateSpot();
    Position->FaceTowards(*goal.Spot);
    SetMoveCommand("MOVE");
    // Reach counts only the flat distance; height is judged separately below, once the bot is near
    // enough.
    if (Position->DistanceXY(*goal.Spot) >= goal.Reach) return;
    // A carried thing cannot be taken, so the bot strikes at the nearest carrier and stays on this
    // step to look again next tick.
    if (object->Position->Held) {
        Bonk();
        return;
    }
    if (Position->DistanceH(goal.Spot->H) < 0.5f) {
        Plan->Advance();
        return;
    }
    // The thing is above: hop up to it.
    if (Position->H == 0) Position->AppliedForce->DH += 0.175f;
}

void AIQuestrel::PursueGrab(AIGoal& goal) {
    AIThing* object = goal.GoalObject->TargetThing();
    // A hand full of something else is emptied first, and the step stays current so that the grab
    // itself follows in the next tick.
    if (Holding->IsLinked()) {
        if (object != nullptr && Holding->Target == object)
            Plan->Advance();
        else
            Drop();
        return;
    }
    if (object == nullptr) return;
    // One attempt only: the plan moves on even if TryGrab refuses because the thing is held or too
    // far away.
    TryGrab(object);
    Plan->Advance();
}

void AIQuestrel::PursueStandBefore(AIGoal& goal) {
    if (goal.GoalObject->TargetThing() == nullptr) return;
    // Spot must be reset to the thing's place before MoveForward, or it would wander farther out
    // each tick. The bot turns while Spot is still at the thing itself, so it faces the thing and
    // not the place where it will stand.
    goal.UpdateSpot();
    Position->FaceTowards(*goal.Spot);
    goal.Spot->MoveForward(goal.Reach);
    Position->ApproachXY(*goal.Spot, 0.2f);
    if (Position->DistanceXY(*goal.Spot) < 0.3f) Plan->Advance();
}

void AIQuestrel::PursueGive(AIGoal& goal) {
    if (AIThing* receiver = goal.GoalObject->TargetThing()) Position->FaceTowards(*receiver->Position);
    Position->Velocity->Clear();
    // Give picks the nearest thing within 2.5 by itself; the goal's receiver decides only which
    // way the bot faces.
    Give();
    Plan->Advance();
}

void AIQuestrel::PursueKickTo(AIGoal& goal) {
    AIThing* object = goal.GoalObject->TargetThing();
    AIThing* destination = goal.Destination->TargetThing();
    if (object != nullptr && destination != nullptr) {
        Position->FaceTowards(*destination->Position);
        // KickTowards turns the ball itself, so the bot's own heading does not steer the kick. A
        // target 20 away gives 20 / 64 = 0.3125, raised by 48 percent to 0.4625; one 30 away would
        // give about 0.69 and is cut to 0.5.
        KickTowards(object, destination, 0.5f);
    }
    // A kick refused by the cooldown is not tried again.
    Plan->Advance();
}

void AIQuestrel::HashFields(AIWorldHasher& h) const {
    AIBot::HashFields(h);
    // A bot without a squad adds -1, so the number of hashed values stays the same.
    h.Add(Squad != nullptr ? Squad->Id : int32_t{-1});
    Plan->HashFields(h);
    h.Add(Controlled);
    h.Add(Role);
}

// --- The squad

AIGlobalBot::AIGlobalBot(AIThingList* owner) : AILivingGroup(owner) {
    OwnNet = TheEnvironment->Links->NewLinkFrom(this);
    OpponentNet = TheEnvironment->Links->NewLinkFrom(this);
    // The squad that finds no net makes both. If Present lists them as A then B, that squad
    // defends A and attacks B, while a later one defends B and attacks A.
    if (CountInWorld(tkNet) == 0) {
        OwnNet->LinkTo(TheEnvironment->ThingList->CreateThing(tkNet));
        OpponentNet->LinkTo(TheEnvironment->ThingList->CreateThing(tkNet));
        Side = 0;
    } else {
        OwnNet->LinkTo(LastInWorld(tkNet));
        OpponentNet->LinkTo(FirstInWorld(tkNet));
        Side = 1;
    }
    if (AINet* own = GetOwnNet()) own->SetSquad(this);
}

AIGlobalBot::~AIGlobalBot() {
    // Members keep a plain pointer to the squad and use it in their destructor, so it has to be
    // cleared before the squad is gone.
    DisbandMembers();
    if (TheEnvironment != nullptr) {
        TheEnvironment->Links->Remove(OwnNet);
        TheEnvironment->Links->Remove(OpponentNet);
    }
}

AINet* AIGlobalBot::GetOwnNet() const { return dynamic_cast<AINet*>(OwnNet->TargetThing()); }

AINet* AIGlobalBot::GetOpponentNet() const { return dynamic_cast<AINet*>(OpponentNet->TargetThing()); }

void AIGlobalBot::Act() {
    AILivingGroup::Act();
    // The inherited step removes a squad that has no members; the rest runs only for a squad that
    // has left the world.
    if (InWorld) return;
    DisbandMembers();
    HandOverNet();
}

void AIGlobalBot::DisbandMembers() {
    // A bot names its squad exactly while it is one of the squad's members.
    for (int32_t i = 0; i < Members->Count(); ++i)
        if (auto* bot = dynamic_cast<AIQuestrel*>(Members->Thing(i)); bot != nullptr && bot->Squad == this)
            bot->Squad = nullptr;
    Members->Clear();
}

void AIGlobalBot::HandOverNet() {
    // Leaving cut the net's link to this squad; a squad that still defends the net takes it back.
    AINet* net = GetOwnNet();
    // A net that already names a squad is left as it is.
    if (net == nullptr || net->SquadBot() != nullptr) return;
    for (int32_t i = 0; i < Present().Count(); ++i) {
        auto* other = dynamic_cast<AIGlobalBot*>(Present().Thing(i));
        // The leaving squad is still listed in Present until the end of the tick, hence the tests
        // for this and InWorld. The first match gets the net.
        if (other != nullptr && other != this && other->InWorld && other->GetOwnNet() == net) {
            net->SetSquad(other);
            return;
        }
    }
}

AIQuestrel* AIGlobalBot::IdleMemberNearest(const AIThing& thing) const {
    AIQuestrel* chosen = nullptr;
    float best = 1000000;
    for (int32_t i = 0; i < Members->Count(); ++i) {
        auto* bot = dynamic_cast<AIQuestrel*>(Members->Thing(i));
        if (bot == nullptr || bot->Controlled || bot->Plan->IsActive()) continue;
        const float d = bot->Position->DistanceXY(*thing.Position);
        // The strict comparison gives a tie to the earlier member. The result is null when every
        // bot is controlled or busy.
        if (d < best) {
            best = d;
            chosen = bot;
        }
    }
    return chosen;
}

AIQuestrel* AIGlobalBot::FetchErrand(AIThing* destination, AIThing* thing) {
    if (destination == nullptr || thing == nullptr) return nullptr;
    // Nearness is measured to the thing to be fetched, not to its destination, since the bot must
    // walk there first.
    AIQuestrel* bot = IdleMemberNearest(*thing);
    if (bot) bot->Plan->PlanFetch(1, thing, destination);
    return bot;
}

AIQuestrel* AIGlobalBot::KickReturnErrand(AIThing* destination, AIThing* ball) {
    if (destination == nullptr || ball == nullptr) return nullptr;
    AIQuestrel* bot = IdleMemberNearest(*ball);
    // Mode 1 is the one for which the builder makes a plan. The bot returns to planning by its
    // role once the errand is finished.
    if (bot) bot->Plan->PlanKickTo(1, ball, destination);
    return bot;
}

// Bots that are not controlled choose a new plan by role on their next living tick.
void AIGlobalBot::AbandonPlans() {
    for (int32_t i = 0; i < Members->Count(); ++i)
        if (auto* bot = dynamic_cast<AIQuestrel*>(Members->Thing(i))) bot->Plan->Abandon();
}

void AIGlobalBot::HashFields(AIWorldHasher& h) const {
    AILivingGroup::HashFields(h);
    h.Add(OwnNet->TargetId);
    h.Add(OpponentNet->TargetId);
    h.Add(Side);
}
