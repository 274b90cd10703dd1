#pragma once
// A world with the user's bot, the camera over three positions, and a stand-in for the window's
// scene and mirror list that records what the camera asked of it.

#include "WorldFixture.h"

#include "frontend/fCamera.h"
#include "world/cAIDynamicWorld.h"

#include <QtGui/QKeyEvent>

#include <memory>
#include <string>
#include <vector>

/// Mirrors are stood in for by addresses in Slots; the camera only passes them back.
class FakeStage : public TCameraStage {
public:
    std::vector<AIThing*> Things;  // the thing of each mirror, in list order
    TCrossover* Target = nullptr;
    int Cursor = -1;
    std::string LookAt = "none";
    int Placed = 0;
    int Moved = 0;
    AIPosition FocusCube{nullptr};

    TCrossover* Mirror(int i) { return reinterpret_cast<TCrossover*>(&Slots[i]); }
    int IndexOf(TCrossover* m) const { return static_cast<int>(reinterpret_cast<const char*>(m) - Slots); }

    TCrossover* CameraTarget() const override { return Target; }
    void SetCameraTarget(TCrossover* target) override { Target = target; }
    AIThing* ThingOf(TCrossover* mirror) const override { return Things[static_cast<size_t>(IndexOf(mirror))]; }
    TCrossover* MoveCursor(bool forward) override {
        const int n = static_cast<int>(Things.size());
        if (n == 0) return nullptr;
        if (forward) Cursor = (Cursor < 0 || Cursor + 1 >= n) ? 0 : Cursor + 1;
        else Cursor = (Cursor <= 0) ? n - 1 : Cursor - 1;
        return Mirror(Cursor);
    }
    TCrossover* FindQuestrelBot() override {
        const int n = static_cast<int>(Things.size());
        for (int step = 0; step < n; ++step) {
            TCrossover* m = MoveCursor(true);
            if (Things[static_cast<size_t>(Cursor)]->Kind == tkQuestrelBot) return m;
        }
        return nullptr;
    }
    void LookAtFocusCube() override { LookAt = "focus"; }
    void LookAtLand() override { LookAt = "land"; }
    void LookAtMirror(TCrossover* mirror) override { LookAt = "mirror " + std::to_string(IndexOf(mirror)); }
    void PlaceCamera(const AIPosition&) override { ++Placed; }
    void PlaceFocusCube(const AIPosition& p) override { FocusCube.CopyFrom(p); FocusCube.H = p.H; }
    void CameraMoved() override { ++Moved; }

private:
    char Slots[64] = {};
};

/// The window's start-up as far as steering needs it: the user's bot (controlled, followed,
/// driven by the keyboard) and the camera at its first places.
class SteeringFixture : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        Control = std::make_unique<AIUserControl>(Env());
        Position.SetLocation(10, 10, 10);
        Goal.SetLocation(5, 5, 5);
        FollowLink = Env().Links->NewLink();
        Bot = MakeAt<AIQuestrel>(tkQuestrelBot, 0, 0, 0);
        Bot->Position->SetDirection(1.5707964f);
        Bot->Controlled = true;
        Control->SetUserBot(Bot);
        Control->SetBotControl(true);
        Stage.Things = {Bot};
        Stage.Target = Stage.Mirror(0);
        FollowLink->LinkTo(Bot);
        Goal.SetH(2);
        Focus.SetH(2);
        Camera = std::make_unique<TCameraControl>(Stage, *Control, Position, Goal, Focus, *FollowLink);
    }

    void TearDown() override {
        Camera.reset();
        Control.reset();
        WorldFixture::TearDown();
    }

    FakeStage Stage;
    std::unique_ptr<AIUserControl> Control;
    AIPosition Position{nullptr};
    AIPosition Goal{nullptr};
    AIPosition Focus{nullptr};
    AILink* FollowLink = nullptr;
    AIQuestrel* Bot = nullptr;
    std::unique_ptr<TCameraControl> Camera;
};

/// A key event as the platform sends it. scanCode 0 stands for events that carry none.
inline QKeyEvent KeyEvent(QEvent::Type type, int key, const QString& text = {}, quint32 scanCode = 0,
                          bool autoRepeat = false, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    return QKeyEvent(type, key, mods, scanCode, 0, 0, text, autoRepeat);
}
