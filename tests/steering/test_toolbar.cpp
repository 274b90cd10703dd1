// The toolbars and the Clear menu, on widgets without a screen.

#include "SteeringFixture.h"

#include "frontend/fKeyboard.h"
#include "frontend/fPrompts.h"
#include "frontend/fStatus.h"
#include "frontend/fToolbar.h"

#include <QtGui/QHelpEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSlider>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QWidgetAction>

#include <set>

namespace {

// Runs the real toolbars against the world and camera of SteeringFixture. The hooks take the place
// of the main window, and the counters record how often a button asked for a frame step or gave
// the focus back.
class Toolbars : public SteeringFixture {
protected:
    void SetUp() override {
        SteeringFixture::SetUp();
        Window = std::make_unique<QWidget>();
        TToolbarHooks hooks;
        hooks.Reality = Reality.get();
        hooks.Control = Control.get();
        hooks.Camera = Camera.get();
        hooks.Keys = &Keys;
        // Only steps requested by the toolbars are counted. A test that calls Frame() itself
        // leaves FrameSteps alone, so the counter shows what a click cost.
        hooks.FrameStep = [this] { ++FrameSteps; Frame(); };
        // Stands in for the window's mirroring: it walks the arrivals to the last one and makes
        // that the stage's only thing, so its mirror has index 0. If nothing has arrived it
        // returns null and leaves the stage's list as it was.
        hooks.MirrorNewThings = [this]() -> TCrossover* {
            AIThing* last = nullptr;
            for (int32_t i = 0; i < List().Arrived->Count(); ++i) last = List().Arrived->Thing(i);
            // Emptying the list keeps the same arrivals from being mirrored again by a later call;
            // the pointer in last has been taken before that.
            List().ClearArrived();
            if (!last) return nullptr;
            Stage.Things = {last};
            return Stage.Mirror(0);
        };
        hooks.FocusView = [this] { ++FocusReturns; };
        hooks.ErrandDone = [this](TErrandKind kind, const AIErrand& errand) { Notes.ShowErrand(kind, errand); };
        Bars = new TToolbars(hooks, Window.get());
    }

    void TearDown() override {
        // The window and its widgets must go first, because the hooks hold plain pointers to the
        // Control and Camera that the base TearDown destroys.
        Window.reset();
        SteeringFixture::TearDown();
    }

    /// The object names along a toolbar, "|" for a separator.
    static std::vector<std::string> Names(QToolBar* bar) {
        std::vector<std::string> names;
        for (QAction* a : bar->actions()) {
            if (a->isSeparator()) {
                names.push_back("|");
            } else if (QWidget* w = bar->widgetForAction(a)) {
                names.push_back(w->objectName().toStdString());
            }
        }
        return names;
    }

    int Count(ThingKind kind) { return List().Counts[kind]; }

    TKeyStates Keys;
    std::unique_ptr<QWidget> Window;
    TToolbars* Bars = nullptr;
    // Frame steps requested through the hook since SetUp.
    int FrameSteps = 0;
    // Times the toolbars handed the keyboard focus back to the view.
    int FocusReturns = 0;
    TStatusNotes Notes;
};

TEST_F(Toolbars, UpperToolbarInOrderWithHintsAndPictures) {
    const std::vector<std::string> order = {
        "tbDynamicWorld", "tbCube", "tbStructure", "tbNewBall", "tbControlBot", "tbApple", "tbTree",
        "tbBird", "tbBomb", "|", "tbNewBot", "tbFetch", "tbKickReturn", "tbFetchBird",
        "tbFetchApple", "tbGlobalBot", "|", "tbCrab", "tbHawk", "tbGrazer", "tbTrex", "tbNet",
        "tbWeapon", "|", "tbCastle", "edCastleSize", "udCastleSize", "edCastleHeight",
        "udCastleHeight", "ToolButton2", "tbGravity"};
    EXPECT_EQ(Names(Bars->UpperToolbar), order);

    struct Button {
        QToolButton* button;
        const char* hint;
        bool shown;
        int image;
    };
    const Button buttons[] = {
        {Bars->tbDynamicWorld, "Dynamic World", true, 63}, {Bars->tbCube, "Brick", true, 10},
        {Bars->tbStructure, "Structure", true, 26},        {Bars->tbNewBall, "New Ball", true, 74},
        {Bars->tbControlBot, "New Control Bot", true, 45}, {Bars->tbApple, "Apple", true, 9},
        {Bars->tbTree, "Apple Tree", true, 47},            {Bars->tbBird, "Bird", true, 53},
        {Bars->tbBomb, "Bomb", true, 93},                  {Bars->tbNewBot, "New Questrel", true, 45},
        {Bars->tbFetch, "Fetch a Ball", true, 13},         {Bars->tbKickReturn, "Kick Return", false, 19},
        {Bars->tbFetchBird, "Fetch Bird", true, 71},       {Bars->tbFetchApple, "Fetch Apple", false, 9},
        {Bars->tbGlobalBot, "Global Bot", true, 18},       {Bars->tbCrab, "Crab", true, 12},
        {Bars->tbHawk, "Hawk", true, 13},                  {Bars->tbGrazer, "Grazer", true, 14},
        {Bars->tbTrex, "Trex", true, 15},                  {Bars->tbNet, "Net", true, 16},
        {Bars->tbWeapon, "", true, 22},                    {Bars->tbCastle, "Castle", true, 17},
        {Bars->ToolButton2, "", true, 18},
    };
    for (const Button& b : buttons) {
        const std::string name = b.button->objectName().toStdString();
        EXPECT_EQ(b.button->toolTip().toStdString(), b.hint) << name;
        EXPECT_EQ(b.button->property("imageIndex").toInt(), b.image) << name;
        EXPECT_EQ(b.button->width(), 24) << name;
        // Without a hint there is no text by which to tell a shown tip from a hidden one, so the
        // showHint and tooltip checks are skipped.
        if (!*b.hint) continue;
        EXPECT_EQ(b.button->property("showHint").toBool(), b.shown) << name;
        // A hint that is not shown is set, but asking for the tooltip does not bring it up
        // (what the tip shows then is still the hint of an earlier button).
        QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), b.button->mapToGlobal(QPoint(2, 2)));
        // Sending the help event directly asks for the tip at once, with no pointer or hover delay
        // involved.
        QApplication::sendEvent(b.button, &tip);
        // This works because neighbouring hints differ. After "Fetch a Ball" has been shown, the
        // hidden "Kick Return" leaves that text standing, so the comparison is false, as expected.
        EXPECT_EQ(QToolTip::text() == b.hint, b.shown) << name;
    }
    EXPECT_TRUE(Bars->tbDynamicWorld->isCheckable());
    EXPECT_FALSE(Bars->tbDynamicWorld->isChecked());
}

TEST_F(Toolbars, LowerToolbarInOrderWithItsBoxes) {
    const std::vector<std::string> order = {
        "tbCamera", "tbPreviousTarget", "tbNextTarget", "|", "tbCameraUp", "tbCameraDown",
        "tbCameraLeft", "tbCameraRight", "|", "tbCameraLift", "tbCameraSink", "tbCameraShuffleLeft",
        "tbCameraShuffleRight", "|", "tbCameraLookUp", "tbCameraLookDown", "tbCameraLookLeft",
        "tbCameraLookRight", "|", "tbPhoto", "|", "cbShoulderCam", "cbTextured", "cbFootball"};
    EXPECT_EQ(Names(Bars->LowerToolbar), order);
    const std::pair<QToolButton*, int> images[] = {
        {Bars->tbCamera, 39},        {Bars->tbPreviousTarget, 65},    {Bars->tbNextTarget, 64},
        {Bars->tbCameraUp, 66},      {Bars->tbCameraDown, 67},        {Bars->tbCameraLeft, 68},
        {Bars->tbCameraRight, 69},   {Bars->tbCameraLift, 95},        {Bars->tbCameraSink, 96},
        {Bars->tbCameraShuffleLeft, 97}, {Bars->tbCameraShuffleRight, 98}, {Bars->tbCameraLookUp, 102},
        {Bars->tbCameraLookDown, 99}, {Bars->tbCameraLookLeft, 100},  {Bars->tbCameraLookRight, 101},
        {Bars->tbPhoto, 34}};
    for (auto [button, image] : images) {
        EXPECT_EQ(button->property("imageIndex").toInt(), image) << button->objectName().toStdString();
        // Both sides are truth values: the tooltip must be empty for every button in the table
        // except tbPhoto.
        EXPECT_EQ(button->toolTip().isEmpty(), button != Bars->tbPhoto);
    }
    EXPECT_EQ(Bars->tbPhoto->toolTip(), "Photograph");
    EXPECT_EQ(Bars->cbShoulderCam->text(), "Shoulder Cam");
    EXPECT_TRUE(Bars->cbShoulderCam->isChecked());
    EXPECT_EQ(Bars->cbTextured->text(), "Textured");
    EXPECT_TRUE(Bars->cbTextured->isChecked());
    EXPECT_TRUE(Bars->Textured());
    EXPECT_EQ(Bars->cbFootball->text(), "Football");
    EXPECT_FALSE(Bars->cbFootball->isChecked());

    // Both boxes start checked, so one click each switches them off, and each click also returns
    // the focus, which makes two in all.
    Bars->cbShoulderCam->click();
    EXPECT_FALSE(Camera->ShoulderCam);
    Bars->cbTextured->click();
    EXPECT_FALSE(Bars->Textured());
    EXPECT_EQ(FocusReturns, 2);
}

TEST_F(Toolbars, EveryButtonHasAPictureOfItsOwn) {
    const std::vector<QImage>& images = Bars->imgIcons;
    // An assertion, since the loop below indexes the vector without a bounds check.
    ASSERT_EQ(images.size(), static_cast<size_t>(IconCount));
    // A set, because buttons may share a picture: tbControlBot and tbNewBot both use index 45.
    // What is checked is that different indexes hold different pictures.
    std::set<int> used;
    // findChildren also returns tool buttons that carry no picture index, such as the ones a
    // QToolBar makes for itself; the isValid test leaves those out.
    for (QToolBar* bar : {Bars->UpperToolbar, Bars->LowerToolbar})
        for (QToolButton* b : bar->findChildren<QToolButton*>())
            if (b->property("imageIndex").isValid()) used.insert(b->property("imageIndex").toInt());
    std::set<QByteArray> seen;
    for (int index : used) {
        const QImage& image = images[static_cast<size_t>(index)];
        int opaque = 0;
        // Counts the pixels that are more than half opaque, so a blank or almost transparent
        // picture is caught.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 128) ++opaque;
        EXPECT_GT(opaque, 40) << "picture " << index << " is (nearly) empty";
        const QByteArray bytes(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
        // insert reports false in its second member when equal bytes are already in the set, which
        // means two indexes show the same image.
        EXPECT_TRUE(seen.insert(bytes).second) << "picture " << index << " repeats another";
    }
}

TEST_F(Toolbars, PlacingButtonsMakeOneOfTheirKind) {
    struct Case {
        QToolButton* button;
        ThingKind kind;
        int added;
    };
    const Case cases[] = {
        {Bars->tbCube, tkBrick, 1},     {Bars->tbStructure, tkBrick, 32}, {Bars->tbApple, tkApple, 1},
        {Bars->tbTree, tkAppleTree, 1}, {Bars->tbBird, tkBird, 1},        {Bars->tbNewBot, tkQuestrelBot, 1},
        {Bars->tbGlobalBot, tkGlobalBot, 1}, {Bars->tbCrab, tkCrab, 1},  {Bars->tbHawk, tkHawk, 1},
        {Bars->tbGrazer, tkGrazer, 1},  {Bars->tbTrex, tkTrex, 1},        {Bars->tbNet, tkNet, 1},
        {Bars->tbWeapon, tkWeapon, 1},  {Bars->tbNewBall, tkBall, 1},
    };
    // The cases share one world and its things pile up, so only the difference made by each click
    // is compared. The count is read without a frame step, so a placed thing has to be counted as
    // soon as it is made.
    for (const Case& c : cases) {
        const int before = Count(c.kind);
        c.button->click();
        EXPECT_EQ(Count(c.kind) - before, c.added) << c.button->objectName().toStdString();
    }
}

TEST_F(Toolbars, NewBallGoesToTheCameraFocusAndAFootballIsSolid) {
    // Coordinates unlike any place used in SetUp, so a ball made at the bot or at the goal would
    // not pass.
    Focus.SetLocation(7, -3, 4);
    Bars->tbNewBall->click();
    AIThing* plain = List().Present->LastOfKind(tkBall);
    EXPECT_FLOAT_EQ(plain->Position->X, 7);
    EXPECT_FLOAT_EQ(plain->Position->Y, -3);
    EXPECT_FALSE(plain->Position->Solid);
    Bars->cbFootball->setChecked(true);
    Bars->tbNewBall->click();
    AIThing* football = List().Present->LastOfKind(tkBall);
    // A football needs both: the flag on its position and an entry in the list of solids.
    EXPECT_TRUE(football->Position->Solid);
    EXPECT_TRUE(List().Solids->Contains(football));
}

TEST_F(Toolbars, NewControlBotRefusesWhileTheKeyboardDrivesABot) {
    QStringList shown;
    // The replacement holds a reference to the local list and sits in shared state, so the
    // defaults must be restored before the test ends. The checks in between are all EXPECTs, which
    // carry on after a failure, so the restoring line is reached.
    Prompts().Message = [&shown](QWidget*, const QString& text) { shown << text; };
    const int bots = Count(tkQuestrelBot);
    Bars->tbControlBot->click();
    EXPECT_EQ(shown, QStringList{"You already have a bot."});
    EXPECT_EQ(Count(tkQuestrelBot), bots);
    EXPECT_EQ(Control->UserBot(), Bot);

    // With the keyboard on the camera, the first Questrel bot takes it over.
    Control->SetBotControl(false);
    Bars->tbControlBot->click();
    EXPECT_TRUE(Control->BotControl());
    EXPECT_EQ(Control->UserBot(), Bot);
    // Still one message: the second click was accepted without a prompt.
    EXPECT_EQ(shown.size(), 1);
    Prompts() = TPrompts::Defaults();
}

TEST_F(Toolbars, NewControlBotAfterTheFirstBotLeftIsFollowedAgain) {
    const int32_t oldId = Bot->Id;  // the new bot may take the freed bot's memory
    Bot->Remove();
    Frame();
    Camera->UpdateCamera();  // the camera notices: free flight, keyboard on the camera
    // While the keyboard is on a bot, the button only shows a message, so the rest of the test
    // needs this to hold.
    ASSERT_FALSE(Control->BotControl());
    Bars->tbControlBot->click();
    AIQuestrel* fresh = Control->UserBot();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh->Id, oldId);
    // The stage still lists the bot that left. The camera can only find the new one once it is in
    // the list, and as the only entry it gets mirror 0, the target expected below.
    Stage.Things = {fresh};
    Stage.Cursor = -1;
    Bars->tbCamera->click();  // back to following: the camera finds the new bot
    Camera->UpdateCamera();
    EXPECT_EQ(Camera->CameraMode, TCameraMode::Follow);
    EXPECT_EQ(Stage.Target, Stage.Mirror(0));
    EXPECT_TRUE(Control->BotControl()) << "the follow step must not take the keyboard from the new bot";
}

TEST_F(Toolbars, CastleButtonRebuildsAtTheBotAndCostsOneTick) {
    Bot->Position->SetLocation(0, 0, 0);
    const int32_t tick = Reality->TickCount;
    Bars->tbCastle->click();
    // One requested step and one tick on the world's own counter: the click must not run the world
    // any further.
    EXPECT_EQ(FrameSteps, 1);
    EXPECT_EQ(Reality->TickCount, tick + 1);
    EXPECT_EQ(Count(tkBrick), 36);
    AIThing* first = List().Present->FirstOfKind(tkBrick);
    // The expected place is worked out from the bot's position as it is after the tick, not from
    // the 0 set above. If the bot has stayed at X = 0, the first brick stands at 2.02 - 5 = -2.98.
    EXPECT_FLOAT_EQ(first->Position->X, 2.02f + (Bot->Position->X - 5));

    // Bigger and taller from the up-down boxes; the display boxes follow the clicks.
    Bars->udCastleHeight->Click(true);
    Bars->udCastleSize->Click(true);
    EXPECT_EQ(Bars->edCastleHeight->text(), "3");
    EXPECT_EQ(Bars->edCastleSize->text(), "3");
    Bars->tbCastle->click();
    // That is 53 bricks at height 3. With one middle layer of 17 instead of two, the same sum
    // gives 15 + 17 + 4 = 36, the count at height 2. The total is not 89, so the first castle was
    // removed. The size changes the bricks' dimensions, not their number.
    EXPECT_EQ(Count(tkBrick), 15 + 17 * 2 + 4);
    EXPECT_FLOAT_EQ(List().Present->FirstOfKind(tkBrick)->Position->SizeX, 3);
}

TEST_F(Toolbars, UpDownBoxesStopAtTheirBounds) {
    struct Case {
        TUpDown* box;
        QLineEdit* display;
        int minimum, maximum;
    };
    const Case cases[] = {{Bars->udCastleSize, Bars->edCastleSize, 2, 15},
                          {Bars->udCastleHeight, Bars->edCastleHeight, 1, 8}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.box->Position(), 2);
        EXPECT_EQ(c.display->text(), "2");
        EXPECT_TRUE(c.display->isReadOnly());
        EXPECT_FALSE(c.display->isEnabled());
        // Twenty clicks are more than either range needs: the longest way is from 2 to 15, which
        // takes 13. They would also expose wrapping, as a wrapping size box with its 14 positions
        // would go from 2 to 8 and not stop at 15.
        for (int i = 0; i < 20; ++i) c.box->DownButton->click();
        EXPECT_EQ(c.box->Position(), c.minimum);
        EXPECT_EQ(c.display->text(), QString::number(c.minimum));
        for (int i = 0; i < 20; ++i) c.box->UpButton->click();
        EXPECT_EQ(c.box->Position(), c.maximum) << "no wrap";
    }
}

TEST_F(Toolbars, StructureButtonStandsAtTheFixedPlace) {
    Bars->ToolButton2->click();
    // Like the castle button, this one asks for exactly one frame step.
    EXPECT_EQ(FrameSteps, 1);
    EXPECT_EQ(Count(tkBrick), 10);  // two storeys of four pillars and a slab
    EXPECT_FLOAT_EQ(List().Present->FirstOfKind(tkBrick)->Position->X, -20);
}

TEST_F(Toolbars, GravityTrackBarSetsTheVerticalPullFromItsFirstMove) {
    EXPECT_EQ(Bars->tbGravity->minimum(), 0);
    EXPECT_EQ(Bars->tbGravity->maximum(), 100);
    EXPECT_EQ(Bars->tbGravity->value(), 1);
    EXPECT_EQ(Bars->tbGravity->tickPosition(), QSlider::TicksBelow);
    EXPECT_EQ(Bars->tbGravity->tickInterval(), 1);
    // The bar already stands at 1, but that starting value is not applied: the world keeps its own
    // pull of -0.0147 until the bar is first moved.
    EXPECT_FLOAT_EQ(Env().Gravity()->DH, -0.0147f);
    Bars->tbGravity->setValue(0);
    EXPECT_FLOAT_EQ(Env().Gravity()->DH, 0);
    // The far end of the bar gives -0.1, and 0 switches the pull off.
    Bars->tbGravity->setValue(100);
    EXPECT_FLOAT_EQ(Env().Gravity()->DH, -0.1f);
    // One return of the focus for each of the two changes of value.
    EXPECT_EQ(FocusReturns, 2);
    // Letting go of the handle without moving it hands the keys back as well.
    emit Bars->tbGravity->sliderReleased();
    EXPECT_EQ(Bars->tbGravity->value(), 100);
    EXPECT_EQ(FocusReturns, 3);
}

TEST_F(Toolbars, ErrandAndBombButtons) {
    Control->TakeFirstGlobalBot();
    Bars->tbBomb->click();
    EXPECT_EQ(Bot->ActionCommand, "BOMB");
    // No ball, no bird, no apple: the errand buttons do nothing and break nothing.
    for (QToolButton* b : {Bars->tbFetch, Bars->tbKickReturn, Bars->tbFetchBird, Bars->tbFetchApple})
        b->click();
    // The bot gone: the bomb button leaves the departing bot alone.
    Bot->ActionCommand.clear();
    // The word was cleared just before, so a BOMB found at the end could only have been written
    // after the bot left. No Frame may run before that last check, which still reads through Bot.
    Bot->Remove();
    Bars->tbBomb->click();
    // With a ball in the world, the two ball errands cannot stop merely for lack of one; the
    // missing bot has to be what stops them.
    Make(tkBall);
    Bars->tbFetch->click();
    Bars->KickReturnClick();
    EXPECT_EQ(Bot->ActionCommand, "");
}

TEST_F(Toolbars, ErrandNotesSayWhichBotRunsItOrWhyNone) {
    Control->TakeFirstGlobalBot();
    Bars->tbFetch->click();
    EXPECT_EQ(Notes.Text(), "There is no ball to fetch.");

    Make<AIQuestrel>(tkQuestrelBot);  // founds the second squad
    auto* mate = MakeAt<AIQuestrel>(tkQuestrelBot, 20, 20, 0);  // joins the user's
    ASSERT_EQ(mate->Squad, Bot->Squad);
    // The notes below name the role in their text, so "keeper" is only right if the new bot was
    // given it.
    ASSERT_EQ(mate->Role, Keeper);
    // A bot with an active plan counts as busy, so the mate must drop its plan before it can be
    // picked for an errand.
    mate->Plan->Abandon();
    MakeAt(tkBall, 21, 21, 0);
    const QString id = QString::number(mate->Id);
    Bars->tbFetch->click();
    EXPECT_EQ(Notes.Text(), "Bot " + id + " (keeper) fetches the ball for you.");
    EXPECT_TRUE(mate->Plan->IsActive());
    // The user's own bot never runs errands; the only other member is busy.
    Bars->tbKickReturn->click();
    // The fetch made the mate's plan active, so this second errand finds nobody. The refusal is
    // shown because the note standing before it belonged to a different errand.
    EXPECT_EQ(Notes.Text(), "No bot of the squad is free to kick the ball back.");

    // A held i repeats the errand every frame: the repeats that find nobody free leave the note
    // on the bot that took it.
    mate->Plan->Abandon();
    Bars->KickReturnClick();
    EXPECT_EQ(Notes.Text(), "Bot " + id + " (keeper) kicks the ball back to you.");
    // The mate is busy with the kick return from the call above, so this one finds nobody, yet the
    // text must stay the same.
    Bars->KickReturnClick();
    EXPECT_EQ(Notes.Text(), "Bot " + id + " (keeper) kicks the ball back to you.");
    Bars->tbFetchBird->click();
    EXPECT_EQ(Notes.Text(), "There is no bird to fetch.");
    // Expiring takes the errand's note away, and with no news of the user's bot behind it the text
    // becomes empty.
    Notes.Expire();
    EXPECT_EQ(Notes.Text(), "");

    Bot->Remove();
    // Once the bot has left, the missing bot is reported. The apple is missing as well, but that
    // is not what the note says.
    Frame();
    Bars->tbFetchApple->click();
    EXPECT_EQ(Notes.Text(), "Errands are run for your bot, and you have none.");
}

TEST_F(Toolbars, NotesTellOfTheUserBotsDeathAndDepartureUntilANewBotTakesTheKeys) {
    // The first call only shows the notes a living bot, so that later calls have something to
    // compare with. WatchUserBot returns true when the news changes, not for as long as it lasts.
    Notes.WatchUserBot(Control->UserBot());
    Frame();
    EXPECT_FALSE(Notes.WatchUserBot(Control->UserBot())) << "a living bot is no news";
    EXPECT_EQ(Notes.Text(), "");

    Bot->Health = -1;
    // Setting the health below zero does not by itself make the bot dead for this test; the frame
    // step lets the world act on it, and the assertion confirms it did.
    Frame();
    ASSERT_TRUE(Bot->IsDead());
    EXPECT_TRUE(Notes.WatchUserBot(Control->UserBot()));
    EXPECT_EQ(Notes.Text(), "Your bot has died.");
    Frame();
    EXPECT_FALSE(Notes.WatchUserBot(Control->UserBot())) << "said once";

    // An errand's note shows over it and passes; the death is still news.
    Bars->tbFetch->click();
    EXPECT_EQ(Notes.Text(), "There is no ball to fetch.");
    // There are two layers of text: the errand's note lies over the news of the bot, and Expire
    // removes only the upper one.
    Notes.Expire();
    EXPECT_EQ(Notes.Text(), "Your bot has died.");

    Bot->DeathTicks = 511;  // it decays and leaves at its next tick
    Frame();
    ASSERT_EQ(Control->UserBot(), nullptr);
    EXPECT_TRUE(Notes.WatchUserBot(Control->UserBot()));
    EXPECT_EQ(Notes.Text(), "Your bot has left the world; the camera flies free. New Control Bot gives you another.");

    // No camera update runs in this test, so the keyboard has to be moved by hand. Left on the
    // bot, it would make the New Control Bot button refuse.
    Control->SetBotControl(false);
    Bars->tbControlBot->click();
    ASSERT_NE(Control->UserBot(), nullptr);
    // Going back to an empty text is a change as well, so this call reports true although there is
    // nothing to read.
    EXPECT_TRUE(Notes.WatchUserBot(Control->UserBot()));
    EXPECT_EQ(Notes.Text(), "") << "the new bot has the keys";
}

TEST_F(Toolbars, ClearMenu) {
    EXPECT_EQ(Bars->ClearMenu->title(), "&Clear");
    ASSERT_EQ(Bars->ClearMenu->actions().size(), 2);
    EXPECT_EQ(Bars->miClearEverything->text(), "&Everything");
    EXPECT_TRUE(Bars->miClearEverything->isEnabled());
    EXPECT_EQ(Bars->miClearBoxes->text(), "&Boxes");

    for (int i = 0; i < 5; ++i) Make(tkBrick);
    Make(tkBall);
    Bars->miClearBoxes->trigger();
    // The bricks are counted only after a frame step, which gives the world a tick to carry out
    // the removal.
    Frame();
    EXPECT_EQ(Count(tkBrick), 0);
    // The ball shows that the Boxes entry clears by kind and does not empty the world.
    EXPECT_EQ(Count(tkBall), 1);
}

TEST_F(Toolbars, ClearEverythingGivesANewFollowedBotTheKeyboard) {
    for (int i = 0; i < 5; ++i) Make(tkBrick);
    Make(tkBird);
    Camera->Toggle();  // free flight, keyboard on the camera
    const int32_t oldId = Bot->Id;  // the new bot may take the freed bot's memory
    Bars->miClearEverything->trigger();
    // Both steps come from the menu entry itself, since the test has not called Frame().
    EXPECT_EQ(FrameSteps, 2);
    AIQuestrel* fresh = Control->UserBot();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh->Id, oldId);
    EXPECT_TRUE(fresh->Controlled);
    EXPECT_TRUE(Control->BotControl());
    EXPECT_EQ(Count(tkBrick), 0);
    EXPECT_EQ(Count(tkBird), 0);
    EXPECT_EQ(Count(tkQuestrelBot), 1);
    // The test left the camera in free flight, so clearing everything must also bring it back to
    // following.
    EXPECT_EQ(Camera->CameraMode, TCameraMode::Follow);
    EXPECT_EQ(Camera->FollowHeight, 3);
    // The camera keeps following the new bot and leaves it the keyboard.
    for (int i = 0; i < 5; ++i) Camera->UpdateCamera();
    EXPECT_EQ(Camera->CameraMode, TCameraMode::Follow);
    EXPECT_TRUE(Control->BotControl());
    // SetUp put the first bot in the stage's list, and this test never changes it. The new bot can
    // only be there because the MirrorNewThings hook was called after it arrived.
    EXPECT_EQ(Stage.ThingOf(Stage.Target), fresh);
}

TEST_F(Toolbars, CameraButtonsMoveTheGoal) {
    // Location and heading are set by hand so that a step forward shows up in X alone.
    Goal.SetLocation(0, 0, 5);
    Goal.SetDirection(0);
    Bars->tbCameraUp->click();
    EXPECT_FLOAT_EQ(Goal.X, 0.25f);
    Keys.KeyPressed(KeyEvent(QEvent::KeyPress, Qt::Key_Shift));
    Bars->tbCameraUp->click();
    // Shift in the key table lengthens the button's step to 0.8, just as it does for the keys:
    // 0.25 + 0.8 = 1.05.
    EXPECT_FLOAT_EQ(Goal.X, 1.05f);
    Bars->tbCameraLift->click();
    // Shift is still held here, and the lift is 0.2, the same as the plain "w" key gives in free
    // flight.
    EXPECT_FLOAT_EQ(Goal.H, 5.2f);
    const float direction = Goal.Direction;
    Bars->tbCameraLookLeft->click();
    Bars->tbCameraLookRight->click();
    // Exact comparison: a look to the left followed by one to the right must leave no rounding
    // remainder in the goal's direction.
    EXPECT_EQ(Goal.Direction, direction);
    Bars->tbCamera->click();
    EXPECT_EQ(Camera->CameraMode, TCameraMode::Free);
}

} // namespace
