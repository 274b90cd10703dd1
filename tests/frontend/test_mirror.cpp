// The scene mirror without a screen: a world, a scene of plain nodes, and the three steps.

#include <gtest/gtest.h>

#include "frontend/fMirror.h"
#include "frontend/fTemplates.h"
#include "scene/Fire.h"
#include "scene/Scene.h"
#include "scene/SceneObject.h"
#include "world/cAIWorld.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

// Each test gets its own world, scene and mirror, with no window or GL. The tests change the world
// by hand, call Step or UpdateMirrors, and read the resulting nodes back through each thing's
// Crossover.
class MirrorFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Reality = std::make_unique<AIReality>();
        // Seeding after the world is built gives each test the same sequence to start from,
        // whatever building it may have drawn. Tests that count random outcomes rely on this to
        // give the same result on every run.
        SeedRandom(20261220);
        Scene = std::make_unique<TScene>();
        Mirror = std::make_unique<TSceneMirror>(*Scene);
        // The mirror's sound requests are caught here as plain numbers. The coordinates are copied
        // out at once, so a thing that moves or is freed later does not change what was recorded.
        Mirror->PlaySound = [this](int32_t index, const AIPosition& at) {
            Sounds.push_back({index, at.X, at.Y, at.H});
        };
    }

    // The mirror goes first, while the things and scene nodes it refers to still exist.
    void TearDown() override
    {
        Mirror.reset();
        Reality.reset();
        Scene.reset();
    }

    AIThingList& List() { return *TheEnvironment->ThingList; }

    // The cast is unchecked, so T has to be the class that the list makes for this kind. A refused
    // thing is recorded as a failure, but the null pointer is still returned and the test goes on.
    template <typename T = AIThing> T* Make(ThingKind kind)
    {
        AIThing* t = List().CreateThing(kind);
        EXPECT_NE(t, nullptr) << "kind " << kind << " refused";
        return static_cast<T*>(t);
    }

    /// What the frame step does after a tick, without the tick: drop the dead mirrors, free the
    /// departed, mirror the arrived, update.
    TCrossover* Step()
    {
        List().RemoveDeparted();
        // This has to come before PurgeDeparted. A mirror points at its thing, so one that
        // outlived the purge would leave UpdateMirrors reading freed memory.
        Mirror->RemoveDeadMirrors(List());
        List().PurgeDeparted();
        // New things are mirrored before the update, so their nodes already stand in the right
        // place at the end of the step that first shows them. The result is null when the step
        // made no mirror.
        TCrossover* last = Mirror->MirrorNewThings(List());
        Mirror->UpdateMirrors();
        return last;
    }

    // Gives the first of the mirror's scene objects, which is the one that stands for the thing.
    // The reference is good only while the thing keeps its mirror, so take it again after a Step
    // that may have dropped it.
    TSceneObject& ObjectOf(const AIThing* thing)
    {
        EXPECT_NE(thing->Crossover, nullptr);
        return *thing->Crossover->Object();
    }

    struct Sound {
        int32_t Index;
        float X, Y, H;
    };

    std::unique_ptr<AIReality> Reality;
    std::unique_ptr<TScene> Scene;
    std::unique_ptr<TSceneMirror> Mirror;
    std::vector<Sound> Sounds;
};

// --- Life cycle ------------------------------------------------------------------------------

TEST_F(MirrorFixture, MirrorsFollowArrivedAndDeparted)
{
    // A bot makes its squad and the two nets: three mirrors, none for the squad.
    auto* bot = Make<AIQuestrel>(tkQuestrelBot);
    Make(tkBird); // makes a flock too, which has no mirror
    AIThing* brick = Make(tkBrick);
    TCrossover* last = Step();

    EXPECT_EQ(Mirror->Crossovers.Count(), 5); // bot, 2 nets, bird, brick
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->Thing, brick) << "the last mirror made is returned, not the first";
    // Mirroring has to empty the list of arrivals, or the next step would mirror the same things a
    // second time.
    EXPECT_EQ(List().Arrived->Count(), 0);
    for (int32_t i = 0; i < List().Count(); ++i) {
        AIThing* t = List().Thing(i);
        // The squad and the flock are things in the list like the rest, but have nothing to show.
        // For the others the link must hold both ways, from thing to mirror and from mirror to
        // thing.
        const bool shown = t->Kind != tkGlobalBot && t->Kind != tkFlock;
        EXPECT_EQ(t->Crossover != nullptr, shown) << "kind " << t->Kind;
        if (shown) {
            EXPECT_EQ(t->Crossover->Thing, t);
        }
    }
    TSceneObject* brickObject = brick->Crossover->Object();
    EXPECT_EQ(brickObject->Parent(), Mirror->ThingsCube.get());

    // The brick leaves: its mirror and its object go, and the thing is freed.
    const int32_t things = List().Count();
    brick->Remove();
    EXPECT_EQ(Step(), nullptr);
    EXPECT_EQ(Mirror->Crossovers.Count(), 4);
    // The count falls by exactly one, so the purge took the brick and nothing else. The bot's
    // mirror, checked below, must still point at its bot after an entry has left the list.
    EXPECT_EQ(List().Count(), things - 1);
    EXPECT_EQ(Mirror->ThingsCube->Children().size(), 4u);
    EXPECT_EQ(bot->Crossover->Thing, bot);
}

// Step takes out and frees the departed before it mirrors the arrived, so a ball made and removed
// between two steps is gone by the time mirrors are made. A mirror for it would point at a freed
// thing.
TEST_F(MirrorFixture, ThingThatComesAndGoesInOneTickGetsNoMirror)
{
    AIThing* ball = Make(tkBall);
    ball->Remove();
    Step();
    EXPECT_EQ(Mirror->Crossovers.Count(), 0);
}

TEST_F(MirrorFixture, VibePlaysOnceAndIsNeverMirrored)
{
    // The ball is mirrored in a step of its own, so that the vibe is the one new thing in the next
    // step and the null result can be put down to it.
    AIThing* ball = Make(tkBall);
    Step();
    ball->Position->SetLocation(7, -3, 2);
    // The first argument comes back as the sound's index, and the sound is placed where the ball
    // is. The ball was moved away from the origin first, so that a sound played at a default
    // position would be noticed.
    ball->EmitVibe(18, 1);
    EXPECT_EQ(Step(), nullptr) << "a step that made only vibes returns none";
    ASSERT_EQ(Sounds.size(), 1u);
    EXPECT_EQ(Sounds[0].Index, 18);
    EXPECT_FLOAT_EQ(Sounds[0].X, 7);
    EXPECT_FLOAT_EQ(Sounds[0].Y, -3);
    EXPECT_EQ(Mirror->Crossovers.Count(), 1);
    // A further step with nothing new must leave the count at one: the sound belongs to the vibe's
    // arrival, not to its presence in the world.
    Step();
    EXPECT_EQ(Sounds.size(), 1u);
}

TEST_F(MirrorFixture, CameraTargetIsClearedWhenItsMirrorDies)
{
    AIThing* bird = Make(tkBird);
    AIThing* ball = Make(tkBall);
    Step();
    Mirror->CameraTarget = bird->Crossover;
    // Another thing goes first, to show that the target is dropped only for its own mirror and not
    // whenever some mirror dies.
    ball->Remove();
    Step();
    EXPECT_EQ(Mirror->CameraTarget, bird->Crossover);
    bird->Remove();
    Step();
    EXPECT_EQ(Mirror->CameraTarget, nullptr);
}

TEST_F(MirrorFixture, CursorOnADeadMirrorStandsOnNone)
{
    AIThing* a = Make(tkBall);
    Make(tkBrick);
    AIThing* c = Make(tkBrick);
    Step();
    TCrossoverList& list = Mirror->Crossovers;
    // Last puts the cursor on the newest mirror, the one of the brick that is about to leave.
    ASSERT_TRUE(list.Last());
    c->Remove();
    Step();
    EXPECT_EQ(list.Current, nullptr);
    // A new mirror (possibly at the freed address) is not taken for the old cursor.
    Make(tkBrick);
    Step();
    // From no mirror, Next goes to the first one, the ball's. Had the cursor kept the old address,
    // and the new brick's mirror been allocated there, Next would have gone on from the end of the
    // list instead.
    EXPECT_TRUE(list.Next());
    EXPECT_EQ(list.CurrentCrossover()->Thing, a);
}

// --- FindKind -------------------------------------------------------------------------------

TEST_F(MirrorFixture, FindKindSearchesForwardFromTheCursorAndWraps)
{
    // Mirrors in order: ball, brick, ball, brick.
    AIThing* things[4] = {Make(tkBall), Make(tkBrick), Make(tkBall), Make(tkBrick)};
    Step();
    TCrossoverList& list = Mirror->Crossovers;

    struct Case {
        int Cursor; // index of the mirror under the cursor, -1 none
        ThingKind Kind;
        bool Found;
        int Lands; // index where the cursor ends
    };
    // The search looks at the mirrors after the cursor and comes to the cursor's own last. From 2,
    // looking for a ball, it passes the brick at 3, wraps and stops at 0. From 0, looking for a
    // bird, it tries 1, 2, 3 and 0 and then gives up.
    const Case cases[] = {
        {-1, tkBall, true, 0}, // from none: the first mirror counts
        {0, tkBall, true, 2},  // the mirror under the cursor is not looked at first
        {2, tkBall, true, 0},  // wraps
        {1, tkBrick, true, 3}, {3, tkBrick, true, 1}, {0, tkBird, false, 0}, // one full round, back at the start
    };
    for (const Case& c : cases) {
        list.Current = c.Cursor < 0 ? nullptr : things[c.Cursor]->Crossover;
        EXPECT_EQ(list.FindKind(c.Kind), c.Found) << "from " << c.Cursor << " kind " << c.Kind;
        if (c.Found) {
            EXPECT_EQ(list.CurrentCrossover(), things[c.Lands]->Crossover) << "from " << c.Cursor;
        }
    }
    // With no mirrors there is no round to complete, so the search has to answer false straight
    // away instead of circling.
    TCrossoverList empty;
    EXPECT_FALSE(empty.FindKind(tkBall));
}

// --- Placement --------------------------------------------------------------------------------

TEST(MirrorFacing, RollAngles)
{
    struct Case {
        float Direction;
        float Roll, WeaponRoll;
    };
    // Facing is 450 minus the heading in degrees and WeaponFacing is 270 minus it, so the two lie
    // half a turn apart. A heading of Pi / 2 gives 450 - 90 = 360 and 270 - 90 = 180. The results
    // are not wrapped: heading 0 stays 450 and does not become 90.
    const Case cases[] = {
        {0, 450, 270},
        {Pi / 2, 360, 180},
        {Pi, 270, 90},
        {3 * Pi / 2, 180, 0},
        {0.1f, 450 - 0.1f * 180 / Pi, 270 - 0.1f * 180 / Pi},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Facing(c.Direction), c.Roll, 1e-3) << c.Direction;
        EXPECT_NEAR(WeaponFacing(c.Direction), c.WeaponRoll, 1e-3) << c.Direction;
    }
}

TEST(MirrorFacing, ModelNoseFollowsTheWorldHeading)
{
    // A node turned by the facing roll carries its +Z onto the heading in scene axes
    // (world X to scene X, world Y to scene Z).
    for (float d : {0.0f, 0.7f, Pi / 2, 2.5f, Pi, 4.0f, 5.9f}) {
        TSceneObject node;
        node.SetRollAngle(Facing(d));
        // The fourth component is 0, so the matrix only turns the vector and the node's position
        // plays no part. At heading 0 the roll of 450 carries +Z onto scene X, and at Pi / 2 the
        // roll of 360 leaves it on scene Z.
        const glm::vec4 nose = node.LocalMatrix() * glm::vec4(0, 0, 1, 0);
        EXPECT_NEAR(nose.x, std::cos(d), 1e-4) << d;
        EXPECT_NEAR(nose.z, std::sin(d), 1e-4) << d;
        EXPECT_NEAR(nose.y, 0, 1e-4) << d;
    }
}

TEST_F(MirrorFixture, ObjectsStandWhereTheWorldPutsThem)
{
    auto* brick = Make(tkBrick);
    auto* bot = Make(tkQuestrelBot);
    auto* ball = Make(tkBall);
    auto* tree = Make(tkAppleTree);
    Step();
    brick->Position->SetBox(true, 2, 4, 1);
    brick->Position->SetLocation(10, 20, 3);
    bot->Position->SetLocation(-5, 6, 0);
    ball->Position->SetLocation(1, 2, 0);
    tree->Position->SetLocation(3, 4, 0.5f);
    // The things were moved after their mirrors were made, so these positions must come from the
    // update and not from the making of the mirror.
    Mirror->UpdateMirrors();

    // A brick's cube is centred half its size from the thing's low corner.
    auto& cube = static_cast<TCube&>(ObjectOf(brick));
    // World Y and height change places in the scene. The box is 2 by 4 and 1 high with its low
    // corner at (10, 20, 3), so the centre is at x = 11, y = 3.5 and z = 22.
    EXPECT_EQ(cube.Position, glm::vec3(10 + 1, 3 + 0.5f, 20 + 2));
    // A bot's node stands one unit above the height the world gives it, so a bot on the ground
    // shows at y = 1.
    EXPECT_EQ(ObjectOf(bot).Position, glm::vec3(-5, 1, 6));
    auto& sphere = static_cast<TSphere&>(ObjectOf(ball));
    EXPECT_FLOAT_EQ(sphere.Radius, ball->Position->SizeX / 2);
    // The centre is a little less than one radius up, so a ball at height 0 dips slightly into the
    // land instead of just touching it.
    EXPECT_EQ(sphere.Position, glm::vec3(1, sphere.Radius * 0.95f, 2));
    EXPECT_EQ(ObjectOf(tree).Position, glm::vec3(3, 0.5f - 0.1f, 4));
}

TEST_F(MirrorFixture, BallRollsWhileFreeAndNotWhileHeld)
{
    AIThing* ball = Make(tkBall);
    Step();
    TSceneObject& sphere = ObjectOf(ball);
    const float roll = sphere.RollAngle();
    ball->Position->Velocity->SetComponents(0.1f, -0.2f, 0);
    Mirror->UpdateMirrors();
    const float size = ball->Position->SizeX;
    // The roll grows by the sum of the absolute speeds along X and Y, times 16, over the ball's
    // size. The components have opposite signs to show this: 0.1 and -0.2 count as 0.3, where a
    // signed sum would give -0.1.
    EXPECT_NEAR(sphere.RollAngle() - roll, 0.3f * 16 / size, 1e-3);
    ball->Position->Held = true;
    const float held = sphere.RollAngle();
    Mirror->UpdateMirrors();
    // Held stops the roll although the velocity is still set, so the angle must be exactly the
    // same and not merely close.
    EXPECT_EQ(sphere.RollAngle(), held);
}

// --- Kind table ---------------------------------------------------------------------------------

TEST_F(MirrorFixture, BallMaterials)
{
    // The only ball is a beach ball, whatever the draw.
    for (int i = 0; i < 8; ++i) {
        AIThing* ball = Make(tkBall);
        Step();
        EXPECT_EQ(static_cast<TSphere&>(ObjectOf(ball)).LibMaterialName, "beachball");
        // Each ball leaves before the next is made, so that every one of the eight is the only
        // ball in the world when its material is chosen.
        ball->Remove();
        Step();
    }
    // With others present, an even chance of either.
    Make(tkBall);
    Step();
    int soccer = 0;
    for (int i = 0; i < 30; ++i) {
        AIThing* ball = Make(tkBall);
        Step();
        const std::string& name = static_cast<TSphere&>(ObjectOf(ball)).LibMaterialName;
        ASSERT_TRUE(name == "beachball" || name == "soccer") << name;
        soccer += name == "soccer";
    }
    // About 15 of the 30 are expected. The bounds accept 6 to 24, wide enough for an even draw but
    // not for a choice that nearly always falls the same way.
    EXPECT_GT(soccer, 5);
    EXPECT_LT(soccer, 25);
}

TEST_F(MirrorFixture, BrickMaterialByTheTexturedBox)
{
    AIThing* textured = Make(tkBrick);
    Step();
    EXPECT_EQ(static_cast<TCube&>(ObjectOf(textured)).LibMaterialName, "rock");

    Mirror->Textured = false;
    for (int i = 0; i < 20; ++i) {
        AIThing* brick = Make(tkBrick);
        Step();
        const auto& cube = static_cast<TCube&>(ObjectOf(brick));
        EXPECT_TRUE(cube.LibMaterialName.empty());
        const TMaterial& m = cube.Material;
        // Emission is a draw below 0.6 and ambient lies within 0.1 of it, channel by channel: an
        // emission of 0.3 allows an ambient from 0.2 up to 0.4. Diffuse repeats the ambient colour
        // but keeps the alpha of a default material.
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(m.Emission[k], 0);
            EXPECT_LT(m.Emission[k], 0.6f);
            EXPECT_GE(m.Ambient[k], m.Emission[k] - 0.1f);
            EXPECT_LT(m.Ambient[k], m.Emission[k] + 0.1f);
            EXPECT_EQ(m.Diffuse[k], m.Ambient[k]);
        }
        EXPECT_EQ(m.Diffuse.a, TMaterial().Diffuse.a);
    }
    // Turning the box back on changes only bricks made afterwards.
    Mirror->Textured = true;
    Mirror->UpdateMirrors();
    EXPECT_EQ(static_cast<TCube&>(ObjectOf(List().Present->LastOfKind(tkBrick))).LibMaterialName, "");
}

TEST_F(MirrorFixture, BrickColourDrawsInItsOrder)
{
    SeedRandom(7);
    float draws[6];
    for (float& d : draws) d = Random();
    // Seeding again with the same number replays the six draws just recorded, so each channel can
    // be matched to the draw that made it.
    SeedRandom(7);
    const TBrickColour c = RandomBrickColour({0, 0, 0, 1}, {0.2f, 0.2f, 0.2f, 1}, {0.8f, 0.8f, 0.8f, 0.5f});
    // The draws go to red, blue and then green, for emission first and ambient after it. Taking
    // them in the usual red, green, blue order would give different colours from the same seed.
    EXPECT_EQ(c.Emission.r, draws[0] * 0.6f);
    EXPECT_EQ(c.Emission.b, draws[1] * 0.6f);
    EXPECT_EQ(c.Emission.g, draws[2] * 0.6f);
    EXPECT_EQ(c.Ambient.r, draws[3] * 0.2f + c.Emission.r - 0.1f);
    EXPECT_EQ(c.Ambient.b, draws[4] * 0.2f + c.Emission.b - 0.1f);
    EXPECT_EQ(c.Ambient.g, draws[5] * 0.2f + c.Emission.g - 0.1f);
    // Of the colours passed in, only the alphas survive: 0.5 for diffuse here and 1 for ambient
    // below. Their red, green and blue are replaced by the drawn ones.
    EXPECT_EQ(c.Diffuse, glm::vec4(c.Ambient.r, c.Ambient.g, c.Ambient.b, 0.5f));
    EXPECT_EQ(c.Ambient.a, 1);
}

TEST_F(MirrorFixture, NetNumbersFollowScoreAndSquadSide)
{
    Make(tkQuestrelBot); // squad 1 (side 0) makes both nets and defends the first
    Step();
    AINet* first = static_cast<AINet*>(List().Present->FirstOfKind(tkNet));
    AINet* second = static_cast<AINet*>(List().Present->LastOfKind(tkNet));
    // The name is looked up afresh at each call, because an update may give the sphere another
    // material.
    auto material = [&](AINet* net) { return static_cast<TSphere&>(ObjectOf(net)).LibMaterialName; };
    // The sphere is drawn a quarter of a unit smaller than the distance at which the net catches.
    EXPECT_EQ(static_cast<TSphere&>(ObjectOf(first)).Radius, first->CatchRadius - 0.25f);
    EXPECT_EQ(material(first), "IMG0");
    EXPECT_EQ(material(second), "IMG0") << "a net without a squad keeps its blue number";

    first->Score = 3;
    Mirror->UpdateMirrors();
    EXPECT_EQ(material(first), "IMG3");

    // A second squad (side 1) takes the second net as its own.
    Make(tkQuestrelBot);
    Step();
    AIGlobalBot* squad2 = second->SquadBot();
    ASSERT_NE(squad2, nullptr);
    ASSERT_EQ(squad2->Side, 1);
    // Gaining a squad where there was none shows at once, with the score still 0. Passing from one
    // squad to another, tried next, waits for the score to change.
    EXPECT_EQ(material(second), "IMGX0");

    // A squad of the other side that takes a net over shows at the net's next goal.
    first->SetSquad(squad2);
    Mirror->UpdateMirrors();
    EXPECT_EQ(material(first), "IMG3");
    first->Score = 4;
    Mirror->UpdateMirrors();
    EXPECT_EQ(material(first), "IMGX4");

    // The squad leaves the world and is freed: its nets go blue and never read it again.
    squad2->Remove();
    Step();
    EXPECT_EQ(List().IndexOf(squad2), -1);
    EXPECT_EQ(second->SquadBot(), nullptr);
    EXPECT_EQ(material(second), "IMG0");
    // This net had been handed to the second squad, so it loses its squad too. It goes back to the
    // blue picture but keeps the score of 4 that it last showed.
    EXPECT_EQ(material(first), "IMG4");
    first->Score = 5;
    Mirror->UpdateMirrors();
    EXPECT_EQ(material(first), "IMG4") << "a net without a squad keeps its number";
}

TEST_F(MirrorFixture, WingBeatRunsItsEighteenFramesOnceStarted)
{
    // Frame that each update shows, for a bird that climbs once and then flies level.
    int32_t state = 0;
    // A climb sets the counter to 1 and each later update adds one, so here the counter equals the
    // update number. The picture changes at 3, 9, 12, 14, 16 and 18, and at 18 the counter returns
    // to 0. Keep means no change and is left out of the list.
    std::vector<std::pair<int, TBirdFrame>> changes;
    for (int update = 1; update <= 40; ++update) {
        const TBirdFrame f = WingBeat(state, true, update == 1 ? 0.1f : 0.0f);
        if (f != TBirdFrame::Keep) changes.push_back({update, f});
    }
    const std::vector<std::pair<int, TBirdFrame>> expected
        = {{3, TBirdFrame::Flap1},  {9, TBirdFrame::Flap2},  {12, TBirdFrame::Flap3},
           {14, TBirdFrame::Flap4}, {16, TBirdFrame::Flap3}, {18, TBirdFrame::Flap2}};
    EXPECT_EQ(changes, expected) << "a level flight starts no new beat";
    EXPECT_EQ(state, 0);

    // Landing in the middle of a beat sits and keeps the counter; flying again resumes it.
    state = 10;
    EXPECT_EQ(WingBeat(state, false, 0.5f), TBirdFrame::Sit);
    EXPECT_EQ(state, 10);
    EXPECT_EQ(WingBeat(state, true, 0), TBirdFrame::Keep);
    // The counter had stopped at 10. The first update in the air takes it to 11, which changes
    // nothing, and the second to 12, where Flap3 is due.
    EXPECT_EQ(WingBeat(state, true, 0), TBirdFrame::Flap3);
    EXPECT_EQ(state, 12);
}

TEST_F(MirrorFixture, BirdMastersAndDeadPoses)
{
    auto* bird = Make<AIBird>(tkBird);
    auto* crab = Make<AICrab>(tkCrab);
    auto* tree = Make<AITree>(tkAppleTree);
    auto* bot = Make<AIQuestrel>(tkQuestrelBot);
    Step();
    auto& proxy = static_cast<TProxy&>(ObjectOf(bird));
    // A bird changes its pose by pointing its one proxy at another master, so this reference stays
    // good through all the changes below.
    EXPECT_EQ(proxy.Master(), &Mirror->Models->BirdFlap2);
    bird->Flying = false;
    Mirror->UpdateMirrors();
    EXPECT_EQ(proxy.Master(), &Mirror->Models->BirdSit);

    for (AILivingThing* t : std::initializer_list<AILivingThing*>{bird, crab, tree, bot}) t->Kill();
    // Only the update runs, not a full Step, so the killed things keep their mirrors while their
    // poses are checked. The bird gets a dead model, the crab and the tree are turned upside down,
    // and the bot stays upright.
    Mirror->UpdateMirrors();
    EXPECT_EQ(proxy.Master(), &Mirror->Models->BirdDead);
    EXPECT_NEAR(ObjectOf(crab).Up().y, -1, 1e-5);
    EXPECT_NEAR(ObjectOf(tree).Up().y, -1, 1e-5);
    EXPECT_NEAR(ObjectOf(bot).Up().y, 1, 1e-5);
}

TEST_F(MirrorFixture, TemplateScales)
{
    Mirror->Models->TreeModel.Scale = {2, 2, 2};
    Mirror->Models->BirdFlap2.Scale = {1, 2, 3};
    auto* tree = Make<AITree>(tkAppleTree);
    auto* bird = Make<AIBird>(tkBird);
    Step();
    const int32_t growth = tree->Growth;
    // The mirror's State holds the growth last shown, and comparing against it is how an update
    // knows whether the tree must be rescaled.
    EXPECT_EQ(tree->Crossover->State, growth);
    // The template's scale is multiplied by 0.5 plus 0.0005 for each unit of growth, so a growth
    // of 1000 would show the tree at exactly its template's size.
    EXPECT_EQ(ObjectOf(tree).Scale, glm::vec3(2) * (0.5f + 0.0005f * growth));
    // The tree rescales only when its growth changes.
    ObjectOf(tree).Scale = {9, 9, 9};
    Mirror->UpdateMirrors();
    EXPECT_EQ(ObjectOf(tree).Scale, glm::vec3(9));
    tree->Growth = growth + 1;
    Mirror->UpdateMirrors();
    EXPECT_EQ(ObjectOf(tree).Scale, glm::vec3(2) * (0.5f + 0.0005f * (growth + 1)));

    bird->Size = 100;
    Mirror->UpdateMirrors();
    // At size 100 the factor is 0.5 + 0.5 = 1, so the bird has the scale of its template.
    EXPECT_EQ(ObjectOf(bird).Scale, glm::vec3(1, 2, 3) * (0.5f + 0.005f * 100));
}

TEST_F(MirrorFixture, ExplosionBurnsUnderProjectilesAndSounds)
{
    auto* blast = Make<AIExplosion>(tkExplosion);
    blast->Position->SetLocation(4, 5, 1);
    Step();
    TCrossover* mirror = blast->Crossover;
    // An explosion has two scene objects: the node that places it and the fire itself. The node
    // hangs under Projectiles, not under ThingsCube where the brick's was.
    ASSERT_EQ(mirror->SceneObjects.size(), 2u);
    EXPECT_EQ(mirror->Object()->Parent(), Mirror->Projectiles.get());
    auto* fire = dynamic_cast<TFireManager*>(mirror->SceneObjects[1].get());
    ASSERT_NE(fire, nullptr);
    EXPECT_FLOAT_EQ(fire->OuterColor.r, 0.9f);
    EXPECT_FLOAT_EQ(fire->FireRadius, 2);
    EXPECT_EQ(fire->Particles().size(), static_cast<size_t>(fire->MaxParticles)) << "style 0 bursts";
    ASSERT_EQ(Sounds.size(), 1u);
    EXPECT_EQ(Sounds[0].Index, 10);
    EXPECT_EQ(Scene->FireManagers().size(), 1u);

    blast->Remove();
    Step();
    // The scene has its own list of fires, so dropping the mirror must take the fire out of that
    // list as well as out of the tree.
    EXPECT_TRUE(Scene->FireManagers().empty()) << "the fire dies with its mirror";
}

TEST_F(MirrorFixture, ProxiesTakeTheirMasterTurnAndScaleByKind)
{
    // Every template gets its own up and scale, so a proxy that copies the wrong one shows it.
    TTemplates& m = *Mirror->Models;
    TFreeForm* all[] = {&m.SpiritModel, &m.SpiritModelX, &m.CrabModel, &m.HawkModel, &m.GrazerModel,
                        &m.TrexModel,   &m.WeaponModel,  &m.BombModel, &m.ShellModel};
    const glm::vec3 ups[] = {{1, 0, 0}, {-1, 0, 0}, {0, -1, 0}};
    for (size_t i = 0; i < std::size(all); ++i) {
        all[i]->SetUp(ups[i % 3]);
        all[i]->Scale = glm::vec3(1 + i, 2 + i, 3 + i) * 0.25f;
    }

    struct Row {
        const char* What;
        ThingKind Kind;
        TFreeForm* Master;
        TFreeForm* UpFrom; // none: the proxy keeps its own up
        float Pitch;
        TFreeForm* ScaleOf; // none: the proxy's own (1, 1, 1)
        float Factor;       // at Size 40
    };
    const Row rows[] = {
        {"crab", tkCrab, &m.CrabModel, &m.CrabModel, -90, &m.CrabModel, 0.5f + 0.005f * 40},
        {"hawk", tkHawk, &m.HawkModel, &m.HawkModel, -90, &m.HawkModel, 0.9f + 0.005f * 40},
        {"grazer", tkGrazer, &m.GrazerModel, nullptr, 90, &m.GrazerModel, 0.9f + 0.005f * 40},
        {"tyrannosaur", tkTrex, &m.TrexModel, nullptr, 90, &m.TrexModel, 0.9f + 0.004f * 40},
        {"weapon", tkWeapon, &m.WeaponModel, &m.WeaponModel, 90, nullptr, 0.8f},
    };
    const float heading = 1.2f;
    for (const Row& r : rows) {
        AIThing* thing = Make(r.Kind);
        thing->Position->SetDirection(heading);
        // Size belongs to the separate classes, so each kind needs its own cast. For the crab, the
        // third template, the scale is (0.75, 1, 1.25) and the factor 0.5 + 0.2 = 0.7, which gives
        // (0.525, 0.7, 0.875).
        if (r.Kind == tkCrab) static_cast<AICrab*>(thing)->Size = 40;
        if (r.Kind == tkHawk) static_cast<AIHawk*>(thing)->Size = 40;
        if (r.Kind == tkGrazer) static_cast<AIGrazer*>(thing)->Size = 40;
        if (r.Kind == tkTrex) static_cast<AITrex*>(thing)->Size = 40;
        Step();
        auto& proxy = static_cast<TProxy&>(ObjectOf(thing));
        // A plain node is taken through the same turns to get the expected axes. Up comes first,
        // because the pitch turns the node from the orientation that up has left it in.
        TSceneObject turned;
        if (r.UpFrom) turned.SetUp(r.UpFrom->Up());
        turned.SetPitchAngle(r.Pitch);
        EXPECT_EQ(proxy.Master(), r.Master) << r.What;
        EXPECT_EQ(proxy.PitchAngle(), r.Pitch) << r.What;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(proxy.Up()[k], turned.Up()[k], 1e-5) << r.What;
            EXPECT_NEAR(proxy.Direction()[k], turned.Direction()[k], 1e-5) << r.What;
        }
        const glm::vec3 scale = (r.ScaleOf ? r.ScaleOf->Scale : glm::vec3(1)) * r.Factor;
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(proxy.Scale[k], scale[k]) << r.What;
        EXPECT_FLOAT_EQ(proxy.RollAngle(), r.Kind == tkWeapon ? WeaponFacing(heading) : Facing(heading)) << r.What;
    }

    // Bots: the model by their squad's side; up and scale always from the side-0 model, then
    // the nose turned upwards.
    auto* blue = Make<AIQuestrel>(tkQuestrelBot);
    Step();
    auto* red = Make<AIQuestrel>(tkQuestrelBot);
    Step();
    ASSERT_TRUE(blue->Squad && red->Squad);
    ASSERT_EQ(blue->Squad->Side, 0);
    ASSERT_EQ(red->Squad->Side, 1);
    TSceneObject upright;
    upright.SetUp(m.SpiritModel.Up());
    upright.SetDirection({0, 1, 0});
    for (AIQuestrel* bot : {blue, red}) {
        auto& proxy = static_cast<TProxy&>(ObjectOf(bot));
        EXPECT_EQ(proxy.Master(), bot == red ? &m.SpiritModelX : &m.SpiritModel);
        // The two bot models were given different ups and scales above, so a side-1 bot that
        // copied them from the model it shows would fail here.
        EXPECT_EQ(proxy.Scale, m.SpiritModel.Scale);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(proxy.Up()[k], upright.Up()[k], 1e-5);
            EXPECT_NEAR(proxy.Direction()[k], upright.Direction()[k], 1e-5);
        }
    }
}

TEST_F(MirrorFixture, BombsShowTheirStyleAndTumbleOnlyInTheAir)
{
    TTemplates& m = *Mirror->Models;
    m.BombModel.SetUp({1, 0, 0});
    m.BombModel.Scale = {1, 2, 3};
    m.ShellModel.SetUp({-1, 0, 0});
    m.ShellModel.Scale = {5, 5, 5};

    struct Row {
        int32_t Style;
        TFreeForm* Master;
    };
    for (const Row& r : {Row{9, &m.ShellModel}, Row{3, &m.BombModel}}) {
        auto* bomb = Make<AIBomb>(tkBomb);
        bomb->Style = r.Style;
        bomb->Position->SetDirection(1.0f);
        bomb->Position->SetLocation(0, 0, 5);
        // A bomb in the air tumbles with its speed, so it is held still until its first aim has
        // been checked.
        bomb->Position->Velocity->SetComponents(0, 0, 0);
        Step();
        auto& proxy = static_cast<TProxy&>(ObjectOf(bomb));
        EXPECT_EQ(proxy.Master(), r.Master) << r.Style;
        // The scale is the bomb model's times the bomb's size even when the shell is shown. The
        // shell's own (5, 5, 5) would reveal a scale taken from the wrong model.
        EXPECT_EQ(proxy.Scale, m.BombModel.Scale * bomb->Position->SizeX) << r.Style;
        // Aimed along its heading, its up taken from the bomb model whatever it shows.
        TSceneObject aimed;
        aimed.SetUp(m.BombModel.Up());
        // The pitch is the heading in degrees less 90: one radian is about 57.3 degrees, which
        // gives about -32.7.
        aimed.SetPitchAngle(1.0f * 180 / Pi - 90);
        EXPECT_NEAR(proxy.PitchAngle(), 1.0f * 180 / Pi - 90, 1e-3) << r.Style;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(proxy.Up()[k], aimed.Up()[k], 1e-4) << r.Style;

        // Flying, it tumbles by its speed over its mass; on the ground it lies level.
        bomb->Position->Velocity->SetComponents(0.5f, -0.25f, 0.25f);
        const float roll = proxy.RollAngle();
        const float pitch = proxy.PitchAngle();
        Mirror->UpdateMirrors();
        // The speed is the sum of the absolute components, 0.5 + 0.25 + 0.25 = 1. For a mass of 10
        // that would be 5 degrees of roll and 2 of pitch in one update.
        EXPECT_NEAR(proxy.RollAngle() - roll, 1.0f * 50 / bomb->Position->Mass, 1e-3) << r.Style;
        EXPECT_NEAR(proxy.PitchAngle() - pitch, 1.0f * 20 / bomb->Position->Mass, 1e-3) << r.Style;
        bomb->Position->SetLocation(0, 0, 0);
        Mirror->UpdateMirrors();
        // The velocity is still set, so it is the height of 0 that ends the tumbling and puts the
        // pitch back to exactly 0.
        EXPECT_EQ(proxy.PitchAngle(), 0) << r.Style;
    }
}

// --- Stage ------------------------------------------------------------------------------------

TEST_F(MirrorFixture, StageStandsAtTheWorldsEdges)
{
    TSceneMirror& m = *Mirror;
    EXPECT_EQ(m.Land->ShadowingObject.Get(), m.ThingsCube.get());
    EXPECT_EQ(m.Land->ShadowedLight.Get(), m.Light.get());
    EXPECT_NEAR(m.Land->Direction().y, 1, 1e-6);
    // Every wall spans 250 along the edge it stands on and 10 upright, at distance 125.
    for (TPlane* wall : {m.Wall1.get(), m.Wall2.get(), m.Wall3.get(), m.Wall4.get()}) {
        const glm::mat4 world = wall->AbsoluteMatrix();
        const glm::vec3 across = glm::vec3(world * glm::vec4(wall->Width, 0, 0, 0));
        const glm::vec3 up = glm::vec3(world * glm::vec4(0, wall->Height, 0, 0));
        // A wall may be turned so that its width runs upright, so the edge that rises more is
        // taken as the height and the other as the span.
        const glm::vec3 span = std::abs(across.y) > std::abs(up.y) ? up : across;
        const glm::vec3 upright = std::abs(across.y) > std::abs(up.y) ? across : up;
        EXPECT_NEAR(std::abs(upright.y), 10, 1e-3) << wall->Name;
        EXPECT_NEAR(glm::length(span), 250, 1e-3) << wall->Name;
        EXPECT_NEAR(std::abs(span.y), 0, 1e-3) << wall->Name;
        const glm::vec3 at = wall->AbsolutePosition();
        // Each wall stands on one edge of the land, with either x or z at 125 or -125, so the
        // larger of the two distances is its distance from the middle.
        EXPECT_NEAR(std::max(std::abs(at.x), std::abs(at.z)), 125, 1e-3) << wall->Name;
    }
    EXPECT_EQ(m.Light->Position, glm::vec3(-25, 1000, 50));
    EXPECT_FALSE(m.ModelCube->Visible);
    EXPECT_EQ(Scene->Camera(), m.GLCamera.get());
}

} // namespace
