#pragma once
// The records that tie things to the scene objects that show them, the list of those records,
// and the mapping from world axes to scene axes.
//
//   TCrossover, TCrossoverList   one record per mirrored thing (or sound-pool entry), in order
//   ToScene, ToSceneLifted       world (X, Y, H) to scene (X, H, Y)
//   Facing, WeaponFacing         a heading as a roll angle
//   WingBeat                     the bird's wing-beat counter
//   TBrickColour                 the random colour of an untextured brick

#include "world/cAIBaseObject.h"
#include "world/cAIThings.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class AIPosition;
class AIThing;
class TSceneComponent;
class TSceneObject;

/// One mirror. Owned by its TCrossoverList; destroying it destroys its scene objects (which
/// leave the scene) and clears its thing's back reference. The thing must still exist then:
/// the window frees mirrors before the things they show.
class TCrossover : public TActiveObject {
public:
    TCrossover() = default;
    ~TCrossover() override;
    TCrossover(const TCrossover&) = delete;
    TCrossover& operator=(const TCrossover&) = delete;

    /// The sound pool's emitter nodes; not owned, empty for thing mirrors.
    std::vector<TSceneObject*> SoundObjects;
    /// Owned. Item 0 shows the thing; an explosion's fire manager is item 1.
    std::vector<std::unique_ptr<TSceneComponent>> SceneObjects;
    /// The mirrored thing, not owned, or none.
    AIThing* Thing = nullptr;
    /// Per-kind memory: the bird's wing-beat counter, the net's last score, the tree's last growth.
    int32_t State = 0;

    /// Item 0 of SceneObjects as a scene object, or none.
    TSceneObject* Object() const;
};

/// The owning list of mirrors, with a cursor. Remove and Clear leave the cursor on no mirror
/// when they take its mirror away, so a later mirror made at the same address is never taken
/// for the one that was under the cursor.
class TCrossoverList : public TActiveList {
public:
    TCrossoverList() : TActiveList(true) {}
    ~TCrossoverList() override;

    /// A new empty mirror, appended and owned by the list.
    TCrossover* AddNew();
    /// Destroys the mirror if it is in the list; absent mirrors are ignored.
    void RemoveCrossover(TCrossover* crossover);
    /// Destroys every mirror; the cursor is then on none.
    void ClearAll();
    TCrossover* Crossover(int32_t index) const { return static_cast<TCrossover*>(Item(index)); }
    /// The mirror under the cursor, or none.
    TCrossover* CurrentCrossover() const;

    /// Moves the cursor forward (wrapping) until it stands on a mirror of a thing of the kind:
    /// true and the cursor there, or false after one full round (or on an empty list).
    bool FindKind(ThingKind kind);
};

/// Scene coordinate 0 := X, then 2 := Y, then 1 := H.
void ToScene(const AIPosition& position, glm::vec3& coordinates);
/// As ToScene, with coordinate 1 := H + lift.
void ToSceneLifted(const AIPosition& position, glm::vec3& coordinates, float lift);

/// The roll angle in degrees that turns a model to a world heading in radians; not wrapped.
float Facing(float direction);
/// The weapon's roll angle: its model points a quarter turn away from the others.
float WeaponFacing(float direction);

/// Which bird frame a wing-beat step asks for; Keep leaves the current one.
enum class TBirdFrame { Keep, Flap1, Flap2, Flap3, Flap4, Sit };
/// One update of a bird's wing beat on its counter. A flying bird starts a beat when it climbs
/// and, once started, runs it through all 18 frames; a bird on the ground sits and keeps the
/// counter, so an interrupted beat goes on where it stopped.
TBirdFrame WingBeat(int32_t& state, bool flying, float velocityDH);

/// The colours of an untextured brick.
struct TBrickColour {
    glm::vec4 Emission;
    glm::vec4 Ambient;
    glm::vec4 Diffuse;
};
/// Draws the six colour components from the world's random generator, emission first (red,
/// blue, green), then ambient; alphas are left at the given ones.
TBrickColour RandomBrickColour(const glm::vec4& emission, const glm::vec4& ambient, const glm::vec4& diffuse);
