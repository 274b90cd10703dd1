// The user's side of the world.
//   1. the dynamic-world step
//   2. the handles on the user's bot and the errand squad
//   3. placing things and the errands
//   4. building and clearing

#include "world/cAIDynamicWorld.h"

#include "world/cAIWorld.h"

// --- 1. The dynamic-world step

void RunDynamicWorld(AIReality& reality)
{
    AIThingList& things = *reality.Environment->ThingList;
    const int32_t tick = reality.TickCount;
    if (tick % 8 != 0)
        return;
    // Trees first: birds and crabs wait until the grove stands.
    if (things.Counts[tkAppleTree] < 12) {
        things.CreateThing(tkAppleTree);
        return;
    }
    if (things.Counts[tkBird] < 48)
        things.CreateThing(tkBird);
    if (things.Counts[tkCrab] < 8)
        things.CreateThing(tkCrab);
    if (tick % 32 != 0)
        return;
    if (things.Counts[tkHawk] < 2)
        things.CreateThing(tkHawk);
    if (things.Counts[tkGrazer] < 2)
        things.CreateThing(tkGrazer);
    if (things.Counts[tkTrex] == 0)
        things.CreateThing(tkTrex);
}

// --- 2. The handles on the user's bot and the errand squad

AIUserControl::AIUserControl(AIEnvironment& environment)
    : Environment(&environment),
      UserLink(environment.Links->NewLink()),
      SquadLink(environment.Links->NewLink())
{
}

void AIUserControl::Rebind(AIEnvironment& environment)
{
    Environment = &environment;
    UserLink = environment.Links->NewLink();
    SquadLink = environment.Links->NewLink();
    KeyboardOnBot = false;
}

AIUserControl::~AIUserControl()
{
    // After the environment has gone its container has freed the links already.
    if (TheEnvironment != Environment)
        return;
    Environment->Links->Remove(UserLink);
    Environment->Links->Remove(SquadLink);
}

AIQuestrel* AIUserControl::UserBot() const
{
    if (!UserLink->IsLinked())
        return nullptr;
    return dynamic_cast<AIQuestrel*>(UserLink->TargetThing());
}

void AIUserControl::SetUserBot(AIQuestrel* bot)
{
    if (bot)
        UserLink->LinkTo(bot);
    else
        UserLink->ClearTarget();
}

AIGlobalBot* AIUserControl::GlobalBot() const
{
    if (SquadLink->IsLinked())
        if (auto* squad = dynamic_cast<AIGlobalBot*>(SquadLink->TargetThing()))
            return squad;
    // The squad taken last has left the world (a squad without members leaves): the errands go
    // to the first squad that is still there.
    const AIThingReferenceList& present = *Environment->ThingList->Present;
    for (int32_t i = 0; i < present.Count(); ++i) {
        AIThing* thing = present.Thing(i);
        if (thing->Kind == tkGlobalBot && thing->InWorld)
            return dynamic_cast<AIGlobalBot*>(thing);
    }
    return nullptr;
}

void AIUserControl::SetGlobalBot(AIGlobalBot* squad)
{
    if (squad)
        SquadLink->LinkTo(squad);
    else
        SquadLink->ClearTarget();
}

void AIUserControl::TakeFirstGlobalBot()
{
    SetGlobalBot(dynamic_cast<AIGlobalBot*>(Environment->ThingList->Present->FirstOfKind(tkGlobalBot)));
}

// --- 3. Placing things and the errands

AIThing* PlaceBall(AIThingList& things, const AIPosition& spot, bool football)
{
    AIThing* ball = things.CreateThing(tkBall);
    if (!ball)
        return nullptr;
    ball->Position->CopyFrom(spot);
    if (football) {
        ball->Position->Solid = true;
        things.Solids->Add(ball);
    }
    return ball;
}

int32_t PlaceBrickHeap(AIThingList& things)
{
    int32_t made = 0;
    for (int32_t i = 0; i < 32; ++i)
        if (things.CreateThing(tkBrick))
            ++made;
    return made;
}

AIQuestrel* TakeControlBot(AIThingList& things, AIUserControl& control)
{
    AIQuestrel* bot = nullptr;
    if (things.Present->HasKind(tkQuestrelBot))
        bot = dynamic_cast<AIQuestrel*>(things.Present->FirstOfKind(tkQuestrelBot));
    else
        bot = dynamic_cast<AIQuestrel*>(things.CreateThing(tkQuestrelBot));
    // Without a bot the keyboard must stay with the camera: bot keys would have nothing to drive.
    if (!bot)
        return nullptr;
    control.SetUserBot(bot);
    control.SetBotControl(true);
    return bot;
}

void UserBotBomb(AIUserControl& control)
{
    if (!control.BotControl())
        return;
    if (AIQuestrel* bot = control.UserBot())
        bot->ActionCommand = "BOMB";
}

namespace {

/// Why an errand cannot be given, or Taken when everything it needs is there.
AIErrandResult Missing(AIThingList& things, const AIUserControl& control, ThingKind kind)
{
    if (!control.UserBot())
        return AIErrandResult::NoUserBot;
    if (!control.GlobalBot())
        return AIErrandResult::NoSquad;
    if (!things.Present->HasKind(kind))
        return AIErrandResult::NoThing;
    return AIErrandResult::Taken;
}

AIErrand Given(AIQuestrel* taker)
{
    return {taker ? AIErrandResult::Taken : AIErrandResult::NoneFree, taker};
}

} // namespace

AIErrand FetchBallErrand(AIThingList& things, const AIUserControl& control)
{
    if (const AIErrandResult missing = Missing(things, control, tkBall); missing != AIErrandResult::Taken)
        return {missing, nullptr};
    return Given(control.GlobalBot()->FetchErrand(control.UserBot(), things.Present->FirstOfKind(tkBall)));
}

AIErrand KickReturnErrand(AIThingList& things, const AIUserControl& control)
{
    if (const AIErrandResult missing = Missing(things, control, tkBall); missing != AIErrandResult::Taken)
        return {missing, nullptr};
    return Given(control.GlobalBot()->KickReturnErrand(control.UserBot(), things.Present->FirstOfKind(tkBall)));
}

AIErrand FetchBirdErrand(AIThingList& things, const AIUserControl& control)
{
    if (const AIErrandResult missing = Missing(things, control, tkBird); missing != AIErrandResult::Taken)
        return {missing, nullptr};
    AIQuestrel* user = control.UserBot();
    AIThing* bird = things.Present->FarthestOfKind(*user->Position, tkBird);
    // Every bird standing exactly on the bot: there is nothing to fetch.
    if (!bird)
        return {AIErrandResult::NoThing, nullptr};
    return Given(control.GlobalBot()->FetchErrand(user, bird));
}

AIErrand FetchAppleErrand(AIThingList& things, const AIUserControl& control)
{
    if (const AIErrandResult missing = Missing(things, control, tkApple); missing != AIErrandResult::Taken)
        return {missing, nullptr};
    AIThing* apple = things.Present->RandomOfKind(tkApple);
    if (!apple)
        return {AIErrandResult::NoThing, nullptr};
    return Given(control.GlobalBot()->FetchErrand(control.UserBot(), apple));
}

// --- 4. Building and clearing

AIBuildOrigin CastleOrigin(const AIUserControl& control)
{
    AIBuildOrigin origin;
    if (!control.BotControl())
        return origin;
    // The keyboard may still be marked as the bot's in the frames between the bot leaving the
    // world and the camera noticing; the castle then goes to the fixed place.
    if (AIQuestrel* bot = control.UserBot()) {
        origin.X = bot->Position->X - 5;
        origin.Y = bot->Position->Y + 10;
    }
    return origin;
}

void RebuildCastle(AIReality& reality, const AIUserControl& control, int32_t levels, int32_t size,
                   const std::function<void()>& frameStep)
{
    AIEnvironment& environment = *reality.Environment;
    ClearBricks(*environment.ThingList);
    frameStep();
    const AIBuildOrigin origin = CastleOrigin(control);
    environment.BuildCastle(levels, origin.X, origin.Y, static_cast<float>(size));
}

void RebuildStructure(AIReality& reality, int32_t levels, int32_t size,
                      const std::function<void()>& frameStep)
{
    AIEnvironment& environment = *reality.Environment;
    ClearBricks(*environment.ThingList);
    frameStep();
    environment.BuildStructure(levels, -20, 50, static_cast<float>(size));
}

void ClearBricks(AIThingList& things)
{
    things.Present->RemoveKind(tkBrick);
}

AIQuestrel* ClearEverything(AIReality& reality, AIUserControl& control,
                            const std::function<void()>& frameStep)
{
    AIThingList& things = *reality.Environment->ThingList;
    control.SetUserBot(nullptr);
    control.SetBotControl(false);
    things.Present->RemoveAll();
    // The removed things still count until a tick has ended: a bot made now would join the old
    // squads and claim the old nets, and would find no room below the limits.
    frameStep();
    auto* bot = dynamic_cast<AIQuestrel*>(things.CreateThing(tkQuestrelBot));
    if (bot) {
        bot->Controlled = true;
        control.SetUserBot(bot);
        control.SetBotControl(true);
    }
    control.TakeFirstGlobalBot();
    return bot;
}

void SetGravityFromControl(AIEnvironment& environment, int32_t position)
{
    environment.Gravity()->DH = -static_cast<float>(position) / 1000.0f;
}
