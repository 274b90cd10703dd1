#pragma once
// The window's assets: the texture materials, the template meshes, the number textures of the
// nets, the sound library and the pool of positional emitters that plays it.
//
//   TAssets                     owns the templates, the sound manager and the sound pool
//   AssetPath                   folder and file name joined, relative to the working directory
//   AssetSearchPath             the folders that may hold models/, textures/ and audio/, in order
//   NumberMaterialName          "IMG" / "IMGX" and a net's score
//
// Start-up order (the window's): LoadTextures, LoadModels, BuildNumberTextures, StartSoundManager,
// CreateSoundPool(64), LoadSounds. Every file is optional: a missing one is skipped without a word;
// a damaged one is skipped too, with one line on stderr naming the file and the reason.
//
// Each file is looked for in the search folders in turn and read from the first that holds it:
// the working directory, then the installed data folder beside the program, then the system's
// data folders. So a build folder, an installed copy and a copy started from a desktop menu (whose
// working directory is the home folder) all find their assets; a file that the working directory
// holds overrides the installed one.
//
// Models are drawn in one frame (X forward, Y to the model's left, Z up, as the files store them).
// LoadModels turns each template once, so that under the fixed turns its proxies are given when
// they are made (the up vectors, directions and pitches of the mirror) and the facing roll of
// Facing() / WeaponFacing(), the model stands upright and looks along its thing's heading.

#include "frontend/fCrossover.h"
#include "frontend/fTemplates.h"
#include "scene/SceneObject.h"
#include "sound/SoundManager.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class AIPosition;
class TCamera;
class TMaterialLibrary;

/// root / folder / file as one path ("models/spirit.3ds" when root is empty).
std::string AssetPath(const std::string& root, const std::string& folder, const std::string& file);

/// The folders searched for assets, first to last: "" (the working directory), then
/// programDir/../share/questrel (where an install puts them beside bin/), then every absolute
/// entry of dataDirs (a $XDG_DATA_DIRS list, "/usr/local/share:/usr/share" when null or empty)
/// with /questrel appended. Relative entries are ignored, as the XDG rules ask; each folder is
/// listed once. An empty programDir leaves its folder out.
std::vector<std::string> AssetSearchPath(const std::string& programDir, const char* dataDirs);
/// AssetSearchPath for this process: the executable's own folder and $XDG_DATA_DIRS.
std::vector<std::string> DefaultAssetSearchPath();

/// The material that shows a net's score: "IMG" + score for side 0 (blue), "IMGX" + score otherwise (red).
std::string NumberMaterialName(int32_t score, bool red);

class TAssets {
public:
    /// Looks in DefaultAssetSearchPath(): what the window does.
    TAssets();
    /// root: the one folder that holds models/, textures/ and audio/; empty means the working directory.
    explicit TAssets(std::string root);
    /// roots: the folders to look in, first to last ("" is the working directory).
    explicit TAssets(std::vector<std::string> roots);
    /// Frees the pool's nodes and emitters and closes the sound device. Proxies of the templates
    /// read an empty master once the templates are gone (their links turn null).
    ~TAssets();
    TAssets(const TAssets&) = delete;
    TAssets& operator=(const TAssets&) = delete;

    /// The path folder/file is read from: in the first search folder that holds it, or empty
    /// when none does.
    std::string Locate(const std::string& folder, const std::string& file);
    /// When set (the program's --show-assets), the search folders and then every file looked
    /// for are printed on stdout, each once: where it is read from, or "missing". Set it before
    /// the assets are made.
    static inline bool ShowLookups = false;

    // --- Textures ------------------------------------------------------------------------------
    /// Adds a texture material of that name from the file when it exists and decodes, with front
    /// emission (0.6, 0.6, 0.6, 1). False when nothing was added. The library owns the material.
    bool AddTexture(TMaterialLibrary& library, const std::string& name, const std::string& file);
    /// AddTexture for grass, sun, rock, beachball, soccer, dirt, lake, pond, sea, desert in that order.
    void LoadTextures(TMaterialLibrary& library);
    /// The forty number materials "IMG0".."IMG19" (blue), then "IMGX0".."IMGX19" (red).
    void BuildNumberTextures(TMaterialLibrary& library);
    /// The number material for a score, drawn into the library the first time a score without one
    /// is asked for (so scores of 20 and more show too). Returns its name; a negative score draws
    /// nothing and returns the name of no material.
    std::string NumberMaterial(TMaterialLibrary& library, int32_t score, bool red);

    // --- Template meshes: owned here, hung under the stage's ModelCube by the window -------------
    TTemplates Templates;

    /// Puts every template under modelCube and the six bird frames under birdModels (either may
    /// be null: the templates then hang nowhere, which changes nothing for their proxies).
    void AttachTemplates(TSceneObject* modelCube, TSceneObject* birdModels);
    /// Loads the 3DS file into the template when it exists and reads; otherwise the template
    /// stays as it was (empty at start). One of this object's templates: the model is turned for
    /// that template's proxies (see the header comment), and the bots' model is centred on the
    /// mean of its corners. False when nothing was loaded.
    bool LoadModel(TFreeForm& mesh, const std::string& file);
    /// Sets every template's up vector, scale, colours and culling, then loads the files in the
    /// window's order: SpiritModel, SpiritModelX, FoodModel, TreeModel, BombModel, BirdDead,
    /// BirdFlap1..4, BirdSit, CrabModel, HawkModel, GrazerModel, TrexModel, WeaponModel, ShellModel.
    void LoadModels();

    // --- Sound -----------------------------------------------------------------------------------
    /// Switches the sound manager on with the default device. False (and silence from then on)
    /// when there is none. Tests may open Sound() themselves (a loopback device) instead.
    bool StartSoundManager();
    /// The manager; owned here.
    TSoundManager& Sound() { return *SoundManager; }
    /// While the manager is active: count entries (at most 64 emitters exist) appended to SoundPool,
    /// each with one invisible node under speakerCube carrying an emitter, volume 1, not playing;
    /// then the pool's cursor goes to the first entry. Otherwise nothing.
    void CreateSoundPool(int count, TSceneObject* speakerCube);
    /// Appends the sample of file to the sound library when it exists and decodes; its number in
    /// the program's list is then playable. Returns the sample's number in the library, or -1.
    int AddSound(const std::string& file);
    /// AddSound for each of the 24 rows of the sound list. A missing or damaged file leaves its
    /// number silent; the numbers after it keep their sounds.
    void LoadSounds();
    /// Plays sound number index (0..23) at a world position on the pool's next emitter, which stops
    /// whatever it still played. Nothing while silent, for a number out of range or a silent number.
    void PlaySound(int index, const AIPosition& position);
    /// The camera is the listener: its absolute position, where it looks and its up. Every frame.
    void UpdateListener(const TCamera& camera);

    /// Owning list of the pool's entries; their SoundObjects hold the emitter nodes.
    TCrossoverList SoundPool;
    /// The emitter of a pool node, or null.
    TSoundEmitter* EmitterOf(const TSceneObject* node) const;
    /// Sound list number -> library sample number, or -1 for a number whose file was missing.
    const std::vector<int>& SoundNumbers() const { return Numbers; }

private:
    std::vector<std::string> Roots;
    /// Files whose place was already printed for ShowLookups.
    std::set<std::string> Shown;
    std::unique_ptr<TSoundManager> SoundManager;
    struct TSpeaker {
        std::unique_ptr<TDummyCube> Node;
        TSoundEmitter* Emitter = nullptr; // owned by the manager
    };
    std::vector<TSpeaker> Speakers;
    std::vector<int> Numbers;
    /// Damaged files already named on stderr.
    std::set<std::string> Complained;
    void ComplainAbout(const std::string& path, const std::string& reason);
};
