// The scene and its cadencer.

#include "scene/Scene.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

// Steps a scene's fire through time, from a Qt timer or by explicit calls. Timed progress turns
// the nanoseconds since the previous one into seconds and passes them to the overload that moves
// managers and embers, then runs the caller's hook. The cadencer's destructor edits the scene's
// lists, so the scene must still exist then.
TScene::TScene() : Root_(std::make_unique<TDummyCube>()) { Root_->Name = "root"; }

TScene::~TScene() = default;

namespace {
qint64 MonotonicNs()
{
    // Starts on the first call and is shared by all cadencers, so only differences between
    // readings matter.
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.nsecsElapsed();
}
} // namespace

TCadencer::TCadencer(TScene& scene, QObject* parent) : QObject(parent), Scene_(scene), Timer(new QTimer(this))
{
    Timer->setTimerType(Qt::PreciseTimer);
    Timer->setInterval(SleepLength_);
    connect(Timer, &QTimer::timeout, this, [this] { Progress(); });
}

TCadencer::~TCadencer()
{
    // Managers outlive this cadencer, so their pointers to it must be cleared.
    for (TFireManager* m : Scene_.FireManagers())
        if (m->Cadencer() == this) m->SetCadencer(nullptr);
    auto& embers = Scene_.Embers_;
    embers.erase(std::remove_if(embers.begin(), embers.end(), [this](const TFireEmbers& e) { return e.Cadencer == this; }),
                 embers.end());
}

void TCadencer::SetEnabled(bool enabled)
{
    Enabled_ = enabled;
    if (enabled) {
        // Forgets the last reading: the next timed progress gets delta 0, not the whole pause.
        LastNs = -1;
        Timer->start();
    } else {
        Timer->stop();
    }
}

void TCadencer::SetSleepLength(int milliseconds)
{
    // At 0 the timer fires whenever the event loop has no other events waiting.
    SleepLength_ = std::max(0, milliseconds);
    Timer->setInterval(SleepLength_);
}

void TCadencer::Progress()
{
    const qint64 now = MonotonicNs();
    const double delta = LastNs < 0 ? 0.0 : static_cast<double>(now - LastNs) * 1e-9;
    LastNs = now;
    Progress(delta);
}

void TCadencer::Progress(double deltaTime)
{
    if (InProgress) return;
    InProgress = true;
    if (deltaTime < 0.0) deltaTime = 0.0;
    Time += deltaTime;
    // A copy: a progress hook may make or destroy fire managers.
    const std::vector<TFireManager*> managers = Scene_.FireManagers();
    for (TFireManager* m : managers)
        if (m->Cadencer() == this) m->Advance(deltaTime);
    auto& embers = Scene_.Embers_;
    for (TFireEmbers& e : embers)
        if (e.Cadencer == this) e.Look.Move(e.Particles, static_cast<float>(deltaTime));
    // Drops burnt-out embers whichever cadencer they belong to.
    embers.erase(std::remove_if(embers.begin(), embers.end(), [](const TFireEmbers& e) { return e.Particles.empty(); }),
                 embers.end());
    if (OnProgress) OnProgress(deltaTime, Time);
    InProgress = false;
}
