#pragma once
// Fire: a particle system of our own. A fire manager owns the particles and their look; fire
// effects hang on scene objects and tell the manager where to burn. Particles are drawn after
// everything else and move on the time of the cadencer the manager is bound to.
//
// A particle burns white-yellow at birth, orange to red as it cools, then darkens into smoke that
// thins out (TFireLook). It is drawn premultiplied: it adds its colour and hides a share (its
// cover) of what lies behind it, so however many crowd together they come no brighter than their
// own colour, and smoke darkens what it passes over.
//
// When a manager goes, what it had still burning is left to the scene as embers: they burn out on
// the same cadencer and give no new flames, so a fire that ends with its object fades rather than
// vanishing in one frame.
//
//   TFireParticle   one particle
//   TParticleLook   how one looks at one moment
//   TFireLook       settings of movement and look, shared by a manager and its embers
//   TFireManager    settings, particles, isotropic bursts
//   TFireEmbers     what a manager leaves burning
//   TFireEffect     the per-object link from a scene object to a manager

#include "scene/SceneObject.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <vector>

class TScene;
class TCadencer;

struct TFireParticle {
    glm::vec3 Position;  ///< in the space of the scene's root
    glm::vec3 Velocity;
    float Age = 0.0f;    ///< seconds
    float Life = 1.0f;   ///< seconds
    /// How fast it cools, against the look's times: the sparks of a burst that fly farthest cool
    /// first, so a blast is redder outwards.
    float Cooling = 1.0f;
    /// How much more than the look's Drag the air slows it: a burst's sparks stop at different
    /// reaches and fill a ball rather than a shell.
    float Slowing = 1.0f;
};

/// A particle at one moment, premultiplied: drawn as Colour + (1 - Cover) x what lies behind,
/// both fading from the middle of its disc of diameter Size (scene units) to its edge.
struct TParticleLook {
    glm::vec3 Colour{0.0f};
    float Cover = 0.0f;
    float Size = 0.0f;
};

struct TFireLook {
    /// Colour of a particle at birth; it cools to OuterColor over HeatTime.
    glm::vec4 InnerColor{1.0f, 0.97f, 0.82f, 1.0f};
    glm::vec4 OuterColor{1.0f, 0.35f, 0.0f, 0.0f};
    /// Size of a particle at birth, in scene units; it grows to SmokeGrowth times that as smoke.
    float ParticleSize = 1.0f;
    /// Acceleration of every particle (hot air and smoke rise).
    glm::vec3 FireDir{0.0f, 0.5f, 0.0f};
    /// How fast the air slows a particle: its speed falls by a factor e every 1 / Drag seconds,
    /// so a burst of speed v stops within v / Drag. 0 keeps it.
    float Drag = 0.0f;

    /// Seconds of cooling from InnerColor to OuterColor; as long again it goes on to a dull red
    /// and thickens into smoke, which thins out until SmokeTime.
    float HeatTime = 0.45f;
    float SmokeTime = 3.0f;
    glm::vec3 SmokeColor{0.08f, 0.07f, 0.065f};
    /// How much of what lies behind a flame hides, and the thickest smoke.
    float FlameCover = 0.4f;
    float SmokeCover = 0.5f;
    /// How much brighter than one flame's colour many flames together grow.
    float FlameGlow = 1.35f;
    float SmokeGrowth = 2.5f;

    /// The particle's look at its age. A particle near the end of its life fades out.
    TParticleLook Look(const TFireParticle& particle) const;
    /// Moves every particle on by seconds and drops those whose life is over or whose look has
    /// faded to nothing.
    void Move(std::vector<TFireParticle>& particles, float seconds) const;
};

/// Registers itself with scene on construction (the scene draws it) and leaves on destruction,
/// leaving its particles to the scene as embers when a cadencer moves it. The scene must outlive
/// it. Owned by whoever made it.
class TFireManager : public TSceneComponent, public TFireLook {
public:
    using TParticle = TFireParticle;

    explicit TFireManager(TScene& scene);
    ~TFireManager() override;

    /// New flame particles are born within this distance of each effect's object.
    float FireRadius = 1.0f;
    /// Seconds a flame particle lives.
    float ParticleLife = 1.0f;
    /// Seconds between two flame particles of one effect; 0 or less: no flames, bursts only.
    float ParticleInterval = 0.04f;
    /// Starting velocity of a flame particle (plus a little random spread).
    glm::vec3 InitialDir{0.0f, 1.0f, 0.0f};
    /// The most particles alive at once; none are born beyond it. A burst of this many already
    /// fills a blast with sparks, and every one costs a software GL as much as a small shape.
    int MaxParticles = 128;

    /// The cadencer whose progress moves the fire; null: the fire stands still. Not owned.
    void SetCadencer(TCadencer* cadencer) { Cadencer_ = cadencer; }
    TCadencer* Cadencer() const { return Cadencer_; }

    /// Throws particles out from every bound effect's object in random directions, each with a
    /// speed drawn in [minInitialSpeed, maxInitialSpeed] and a life of ParticleLife x
    /// lifeBoostFactor. count < 0: as many as MaxParticles still allows, shared among the effects.
    void IsotropicExplosion(float minInitialSpeed, float maxInitialSpeed, float lifeBoostFactor, int count = -1);

    /// Moves every particle on by seconds, lets the old ones die and the effects give birth.
    /// Called by the bound cadencer; tests may call it directly.
    void Advance(double seconds);

    const std::vector<TParticle>& Particles() const { return Particles_; }
    /// Effects bound now whose object still exists.
    std::vector<TFireEffect*> Effects() const;

private:
    friend class TFireEffect;
    void Emit(const glm::vec3& at, const glm::vec3& velocity, float life, float cooling = 1.0f, float slowing = 1.0f);
    float Random01();

    TScene* Scene_;
    TCadencer* Cadencer_ = nullptr;
    std::vector<TObjectLink<TFireEffect>> Effects_;
    std::vector<TParticle> Particles_;
    uint32_t RandomState;
};

/// The particles a manager had still burning when it went, moved on by the cadencer that moved
/// it, with its look. Held by the scene until the last has burnt out or the cadencer goes.
struct TFireEmbers {
    TFireLook Look;
    TCadencer* Cadencer = nullptr;
    std::vector<TFireParticle> Particles;
};

/// Owned by the scene object it was added to (TSceneObject::AddEffect). Burns at that object's
/// absolute position while the object is visible and the manager exists.
class TFireEffect : public TSceneComponent {
public:
    /// Binds this effect to manager (not owned); null unbinds.
    void SetManager(TFireManager* manager);
    TFireManager* Manager() const { return Manager_.Get(); }
    /// The object that owns this effect; set by AddEffect.
    TSceneObject* Host() const { return Host_; }

private:
    friend class TSceneObject;
    friend class TFireManager;
    TObjectLink<TFireManager> Manager_;
    TSceneObject* Host_ = nullptr;
    double Pending = 0.0;   // seconds towards the next flame particle
};
