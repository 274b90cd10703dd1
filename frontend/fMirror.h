#pragma once
// The scene mirror: the fixed stage on which the world is shown, the template meshes, and the
// three steps that keep one mirror per visible thing in line with the world after every tick.
// It needs a TScene but no GL context, so the whole mirror runs headless.
//
//   TSceneMirror   the stage, Crossovers, CameraTarget and the three steps

#include "frontend/fCrossover.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class AIPosition;
class AIThingList;
class TCadencer;
class TCamera;
class TDummyCube;
class TFreeForm;
class TLightSource;
class TPlane;
class TScene;
class TShadowPlane;
class TSkyDome;
struct TTemplates;

/// What the mirror chose for one thing where it draws from the world's generator (a ball's
/// material, the turn of an apple, a tree or a bomb, a brick's colours or its "rock"), with the
/// mirror's per-kind memory. A world file keeps one per mirror, so that opening it draws nothing.
struct TAppearance {
    int32_t Id = -1; ///< the thing's id
    int32_t State = 0;
    float Roll = 0;
    float Pitch = 0;
    bool Coloured = false; ///< Colour holds a brick's own colours
    TBrickColour Colour{};
    std::string Material; ///< the library material, or ""
};

class TSceneMirror {
public:
    /// Builds the stage under the scene's root. The scene must outlive the mirror.
    explicit TSceneMirror(TScene& scene);
    /// Destroys every mirror, then the stage.
    ~TSceneMirror();
    TSceneMirror(const TSceneMirror&) = delete;
    TSceneMirror& operator=(const TSceneMirror&) = delete;

    TScene& Scene;

    // --- The stage (owned; scene vectors) -------------------------------------------------
    std::unique_ptr<TDummyCube> SceneCube;
    std::unique_ptr<TSkyDome> Sky;
    std::unique_ptr<TShadowPlane> Land;
    std::unique_ptr<TPlane> Wall1, Wall2, Wall3, Wall4;
    std::unique_ptr<TDummyCube> FocusCube;
    std::unique_ptr<TDummyCube> ThingsCube;  ///< every thing mirror but explosions; casts shadows
    std::unique_ptr<TDummyCube> Projectiles; ///< explosion mirrors; no shadows
    std::unique_ptr<TDummyCube> SpeakerCube; ///< the sound pool's emitter nodes
    std::unique_ptr<TLightSource> Light;
    std::unique_ptr<TDummyCube> ModelCube;
    std::unique_ptr<TDummyCube> BirdModels;
    /// The templates proxies are made of, not owned: at first the mirror's own empty ones; point
    /// it at the loaded templates (TAssets::Templates) before the first mirror is made.
    TTemplates* Models = nullptr;
    /// The scene camera, the scene's camera from the start.
    std::unique_ptr<TCamera> GLCamera;

    // --- Mirrors ---------------------------------------------------------------------------
    /// Every thing mirror, in the order made. Its mirrors die only through RemoveDeadMirrors
    /// and ClearMirrors, which keep CameraTarget valid.
    TCrossoverList Crossovers;
    /// The mirror the camera follows, or none; cleared the moment that mirror dies.
    TCrossover* CameraTarget = nullptr;
    /// The "Textured" box: bricks made while it is set get the "rock" material.
    bool Textured = true;
    /// Plays a sound number at a world position (the asset unit's PlaySound); empty: silent.
    std::function<void(int32_t index, const AIPosition& position)> PlaySound;
    /// The clock that moves explosion fire; not owned, may be none (the fire then stands still).
    TCadencer* FireClock = nullptr;
    /// The library material that shows a net's score on its squad's side; by default "IMG" or
    /// "IMGX" and the score (the asset unit draws missing ones on demand).
    std::function<std::string(int32_t score, bool red)> NetMaterialName;

    /// Drops the mirrors of the departed things (clearing CameraTarget when it goes); the
    /// things themselves stay for the list to free. Between ticks only.
    void RemoveDeadMirrors(AIThingList& things);
    /// Mirrors the arrived things (a vibe plays its sound instead), then clears Arrived.
    /// Returns the last mirror made, or none.
    TCrossover* MirrorNewThings(AIThingList& things);
    /// Brings every mirror up to date with its thing.
    void UpdateMirrors();
    /// Destroys every mirror (the world must still exist) and clears CameraTarget.
    void ClearMirrors();
    /// The appearance of every thing mirror, in the order the mirrors were made.
    std::vector<TAppearance> Appearances() const;
    /// Mirrors a world just opened without a draw from its generator: first the things the
    /// appearances name, in their order and as they looked, then every other thing of Present
    /// that is not waiting in Arrived (those are mirrored by the next MirrorNewThings, as they
    /// would have been), plainly: a ball of football, no turn, bricks as the "Textured" box says
    /// or in a colour of their id. The mirror list must be empty. Returns nothing; Arrived stays.
    void MirrorOpenedWorld(AIThingList& things, const std::vector<TAppearance>& looks);

    /// The land's and the four walls' library materials.
    void SetLandMaterial(const std::string& name);
    void SetWallMaterial(const std::string& name);
    /// Places the scene camera at a world position, looking at CameraTarget's object when there
    /// is one, else at FocusCube.
    void PlaceCamera(const AIPosition& position);

private:
    /// With a look the mirror takes it instead of drawing.
    TCrossover* CreateMirror(AIThingList& list, AIThing& thing, const TAppearance* look = nullptr);
    void UpdateMirror(TCrossover& mirror);
    void BuildStage();
    std::string NetMaterial(int32_t score, bool red) const;

    std::unique_ptr<TTemplates> OwnTemplates;
};
