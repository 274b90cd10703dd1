/*
 * Gives goal nets their scoring: each Act looks for a ball in reach, and ScoreGoal credits it,
 * returns it to the middle and has the squads' plans abandoned. The defending squad is reached
 * through a link held in the environment's container.
 */
#include "physics/cAIBrick.h"

#include "life/cAICreature.h"
#include "life/cAIQuestrel.h"
#include "physics/cAIVibes.h"
#include "world/cAIEnvironment.h"
#include "world/cAIRandom.h"
#include "world/cAIReferenceLists.h"
#include "world/cAIWorldCheck.h"

namespace {}

AIBrick::AIBrick(AIThingList* owner) : AIThing(owner) {}

AINet::AINet(AIThingList* owner) : AIThing(owner) { Squad = TheEnvironment->Links->NewLinkFrom(this); }

AINet::~AINet()
{
    // Without an environment there is no container to reach, so the pointer is merely dropped.
    if (TheEnvironment != nullptr) TheEnvironment->Links->Remove(Squad);
    Squad = nullptr;
}

AIGlobalBot* AINet::SquadBot() const { return Squad->IsLinked() ? static_cast<AIGlobalBot*>(Squad->Target) : nullptr; }

void AINet::SetSquad(AIGlobalBot* squad) { Squad->LinkTo(squad); }

void AINet::Act()
{
    // A net does not age: its Act never runs the base step.
    if (TheEnvironment->ThingList->Present->AnyOfKindWithin(tkBall, *Position, CatchRadius)) ScoreGoal();
}

void AINet::ScoreGoal()
{
    AIThingList& things = *TheEnvironment->ThingList;
    AIThing* ball = things.Present->NearestOfKind(tkBall, *Position, CatchRadius);
    if (ball == nullptr) return;
    AIPosition& p = *ball->Position;
    // The holder lets go before the ball is moved; a holder that is not a creature is passed over.
    if (p.Held)
        if (auto* holder = dynamic_cast<AICreature*>(p.Holder)) holder->Drop();
    EmitVibe(sndGoal, 1);
    Score += 1;
    // A draw of 0.75 gives 0.5, half a unit off the middle.
    const float x = 2 * Random() - 1;
    const float y = 2 * Random() - 1;
    p.SetLocation(x, y, 10);
    p.Velocity->Clear();
    // With the ball's mass of 0.5 this starts its fall at about 1.5 a tick.
    p.AppliedForce->AddComponents(0, 0, -0.75f);
    things.AbandonSquadPlans();
}

void AINet::Use(int32_t mode)
{
    switch (mode) {
    case 0: Score = 0; break;
    case 1: Score += 1; break;
    // Nothing stops the score at zero: taking one from 0 leaves -1.
    case 2: Score -= 1; break;
    default: break;
    }
}

void AINet::HashFields(AIWorldHasher& h) const
{
    AIThing::HashFields(h);
    h.Add(Score);
    h.Add(CatchRadius);
    h.Add(Squad->TargetId);
}
