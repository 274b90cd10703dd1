#pragma once
// Fire: a particle system of our own. A fire manager owns the particles and their look; fire
// effects hang on scene objects and tell the manager where to burn. Particles are drawn with
// additive blending, after everything else, and move on the time of the cadencer the manager
// is bound to.
//
//   TFireManager   settings, particles, isotropic bursts
//   TFireEffect    the per-object link from a scene object to a manager

#include "scene/SceneObject.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <vector>

class TScene;
class TCadencer;

/// Registers itself with scene on construction (the scene draws it) and leaves on destruction.
/// The scene must outlive it. Owned by whoever made it.
class TFireManager : public TSceneComponent {
public:
    explicit TFireManager(TScene& scene);
    ~TFireManager() override;

    /// Colour of a particle at birth; it fades towards OuterColor as it ages.
    glm::vec4 InnerColor{1.0f, 1.0f, 0.55f, 1.0f};
    glm::vec4 OuterColor{1.0f, 0.35f, 0.0f, 0.0f};
    /// New flame particles are born within this distance of each effect's object.
    float FireRadius = 1.0f;
    /// Size of a particle's square, in scene units.
    float ParticleSize = 1.0f;
    /// Seconds a flame particle lives.
    float ParticleLife = 1.0f;
    /// Seconds between two flame particles of one effect; 0 or less: no flames, bursts only.
    float ParticleInterval = 0.04f;
    /// Starting velocity of a flame particle (plus a little random spread) and its acceleration.
    glm::vec3 InitialDir{0.0f, 1.0f, 0.0f};
    glm::vec3 FireDir{0.0f, 0.5f, 0.0f};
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

    struct TParticle {
        glm::vec3 Position;   ///< in the space of the scene's root
        glm::vec3 Velocity;
        float Age = 0.0f;
        float Life = 1.0f;
    };
    const std::vector<TParticle>& Particles() const { return Particles_; }
    /// Effects bound now whose object still exists.
    std::vector<TFireEffect*> Effects() const;

private:
    friend class TFireEffect;
    void Emit(const glm::vec3& at, const glm::vec3& velocity, float life);
    float Random01();

    TScene* Scene_;
    TCadencer* Cadencer_ = nullptr;
    std::vector<TObjectLink<TFireEffect>> Effects_;
    std::vector<TParticle> Particles_;
    uint32_t RandomState;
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
