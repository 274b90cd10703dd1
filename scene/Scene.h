#pragma once
// A scene: the root of the tree, the material library, the camera that looks at it, the fire
// managers that burn in it, and the cadencer that moves it on in time.
//
//   TRenderStats   what the last render drew (draw calls, instances)
//   TScene         root, library, camera, fire managers
//   TCadencer      the progress driver: time, fire, and the caller's per-frame hook

#include "scene/Fire.h"
#include "scene/Material.h"
#include "scene/SceneObject.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class QTimer;

/// Counts of one render, for tests and benchmarks. Every glDraw* call is counted once.
struct TRenderStats {
    int DrawCalls = 0;        ///< all draw calls of the frame
    int MeshDrawCalls = 0;    ///< draw calls for proxies and visible template meshes (colour pass)
    int ShapeDrawCalls = 0;   ///< draw calls for spheres, cubes and planes (colour pass)
    int ShadowDrawCalls = 0;  ///< draw calls that cast planar shadows
    int Instances = 0;        ///< objects drawn in the colour pass
    int Triangles = 0;        ///< triangles sent in the colour pass, all instances together
    int ShadowTriangles = 0;  ///< triangles sent to cast planar shadows
    int Particles = 0;        ///< fire particles drawn
};

/// Owns its root node and its material library; everything else is owned by its makers and
/// only referred to. Must outlive its fire managers and every renderer drawing it.
class TScene {
public:
    TScene();
    ~TScene();
    TScene(const TScene&) = delete;
    TScene& operator=(const TScene&) = delete;

    /// The top of the tree, owned by the scene; attach the stage below it.
    TDummyCube& Root() { return *Root_; }
    TMaterialLibrary& Materials() { return Materials_; }
    const TMaterialLibrary& Materials() const { return Materials_; }

    /// The camera that renders; not owned. A render without a camera draws only the background.
    void SetCamera(TCamera* camera) { Camera_.Set(camera); }
    TCamera* Camera() const { return Camera_.Get(); }

    glm::vec4 BackgroundColor{0.0f, 0.0f, 0.0f, 1.0f};
    /// The scene-wide ambient light that every material's ambient colour reflects.
    glm::vec4 AmbientColor{0.2f, 0.2f, 0.2f, 1.0f};

    /// Every fire manager made for this scene, in the order they were made.
    const std::vector<TFireManager*>& FireManagers() const { return FireManagers_; }
    /// What the managers that went had still burning, oldest first; their cadencers burn them out.
    const std::vector<TFireEmbers>& Embers() const { return Embers_; }

private:
    friend class TFireManager;
    friend class TCadencer;
    std::vector<TFireEmbers> Embers_;
    std::unique_ptr<TDummyCube> Root_;
    TMaterialLibrary Materials_;
    TObjectLink<TCamera> Camera_;
    std::vector<TFireManager*> FireManagers_;
};

/// Moves a scene on in time. Each progress measures the time since the previous one, advances the
/// fire managers and the embers bound to this cadencer and then calls OnProgress. Embers bound to
/// a cadencer go with it. While Enabled it progresses on
/// its own, every SleepLength milliseconds, on the thread of the Qt event loop. Owned by the
/// caller; the scene must outlive it.
class TCadencer : public QObject {
    Q_OBJECT
public:
    explicit TCadencer(TScene& scene, QObject* parent = nullptr);
    ~TCadencer() override;

    /// Called at the end of every progress with the seconds since the previous one and the
    /// cadencer's current time. The hook polls input, moves the camera and asks for a render.
    std::function<void(double deltaTime, double newTime)> OnProgress;

    void SetEnabled(bool enabled);
    bool Enabled() const { return Enabled_; }
    /// Milliseconds between two progresses while enabled (at least 0).
    void SetSleepLength(int milliseconds);
    int SleepLength() const { return SleepLength_; }

    /// One progress on real (monotonic) time. Safe to call from inside OnProgress's callers,
    /// never from inside OnProgress itself (such a call does nothing).
    void Progress();
    /// One progress by exactly deltaTime seconds (tests, replays).
    void Progress(double deltaTime);
    double CurrentTime() const { return Time; }

private:
    TScene& Scene_;
    QTimer* Timer;
    bool Enabled_ = false;
    int SleepLength_ = 1;
    bool InProgress = false;
    double Time = 0.0;
    qint64 LastNs = -1;
};
