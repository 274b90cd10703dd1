// The fire particle system: births from effects, isotropic bursts, ageing.

#include "scene/Fire.h"

#include "scene/Scene.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

// Keeps one list of particles per manager and moves, ages and replaces them on each Advance call.
// A manager enrols with the scene here and leaves in its destructor, while effects enrol with a
// manager through SetManager. Steady flames from Advance and bursts from IsotropicExplosion both
// go through Emit, which enforces MaxParticles, and draw on the same random state.
TFireManager::TFireManager(TScene& scene) : Scene_(&scene), RandomState(0x9E3779B9u)
{
    Scene_->FireManagers_.push_back(this);
}

TFireManager::~TFireManager()
{
    auto& list = Scene_->FireManagers_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

float TFireManager::Random01()
{
    // xorshift32: the look of a flame needs no more, and keeps the world's generator untouched.
    RandomState ^= RandomState << 13;
    RandomState ^= RandomState >> 17;
    RandomState ^= RandomState << 5;
    // The top 24 bits fit a float exactly, so the result runs from 0 up to but not including 1.
    // The state must never be zero, since xorshift would then stay at zero.
    return static_cast<float>(RandomState >> 8) * (1.0f / 16777216.0f);
}

std::vector<TFireEffect*> TFireManager::Effects() const
{
    // Rebinding does not take an effect off its former manager's list, so the Manager test hides
    // such leftovers until Advance prunes them.
    std::vector<TFireEffect*> live;
    for (const auto& link : Effects_)
        if (TFireEffect* e = link.Get(); e && e->Manager() == this && e->Host()) live.push_back(e);
    return live;
}

void TFireManager::Emit(const glm::vec3& at, const glm::vec3& velocity, float life)
{
    if (static_cast<int>(Particles_.size()) >= MaxParticles) return;
    TParticle p;
    p.Position = at;
    p.Velocity = velocity;
    p.Life = life > 0.0f ? life : 0.001f;
    Particles_.push_back(p);
}

void TFireManager::IsotropicExplosion(float minInitialSpeed, float maxInitialSpeed, float lifeBoostFactor, int count)
{
    const std::vector<TFireEffect*> effects = Effects();
    if (effects.empty()) return;
    const int room = std::max(0, MaxParticles - static_cast<int>(Particles_.size()));
    // With 100 of 128 particles alive room is 28, so a count of 50 is cut to 28; three effects
    // then get 10, 9 and 9.
    const int total = count < 0 ? room : std::min(count, room);
    for (int i = 0; i < total; ++i) {
        const TSceneObject* host = effects[static_cast<std::size_t>(i) % effects.size()]->Host();
        // A uniform direction on the sphere: height uniform in [-1, 1], angle uniform round it.
        const float z = Random01() * 2.0f - 1.0f;
        const float a = Random01() * 6.2831853f;
        const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        const glm::vec3 dir(r * std::cos(a), z, r * std::sin(a));
        const float speed = minInitialSpeed + (maxInitialSpeed - minInitialSpeed) * Random01();
        Emit(host->AbsolutePosition(), dir * speed, ParticleLife * lifeBoostFactor);
    }
}

void TFireManager::Advance(double seconds)
{
    if (!(seconds > 0.0)) return;
    const float dt = static_cast<float>(seconds);
    for (TParticle& p : Particles_) {
        p.Position += p.Velocity * dt;
        p.Velocity += FireDir * dt;
        p.Age += dt;
    }
    Particles_.erase(std::remove_if(Particles_.begin(), Particles_.end(),
                                    [](const TParticle& p) { return p.Age >= p.Life; }),
                     Particles_.end());
    // Pruning must come before the birth loop, which uses each link without a null test.
    Effects_.erase(std::remove_if(Effects_.begin(), Effects_.end(),
                                  [this](const TObjectLink<TFireEffect>& l) { return !l || l->Manager() != this; }),
                   Effects_.end());
    // A zero or negative interval would keep the while loop below from ending.
    if (ParticleInterval <= 0.0f) return;
    for (const auto& link : Effects_) {
        TFireEffect* effect = link.Get();
        TSceneObject* host = effect->Host();
        if (!host) continue;
        bool shown = true;
        for (const TSceneObject* o = host; o; o = o->Parent()) shown = shown && o->Visible;
        if (!shown) continue;
        // After a long stall a fire goes on burning; it does not catch up on what it missed.
        effect->Pending = std::min(effect->Pending + seconds, 1.0);
        const glm::vec3 centre = host->AbsolutePosition();
        // At an interval of 0.04, 0.1 pending seconds give two births and carry about 0.02 over to
        // the next call.
        while (effect->Pending >= ParticleInterval) {
            effect->Pending -= ParticleInterval;
            const glm::vec3 offset(Random01() * 2.0f - 1.0f, Random01() * 2.0f - 1.0f, Random01() * 2.0f - 1.0f);
            const glm::vec3 spread(Random01() - 0.5f, Random01() * 0.5f, Random01() - 0.5f);
            // Each axis strays by at most half of FireRadius, so even a corner lies only about
            // 0.87 radii out.
            Emit(centre + offset * FireRadius * 0.5f, InitialDir + spread, ParticleLife * (0.6f + 0.4f * Random01()));
        }
    }
}

void TFireEffect::SetManager(TFireManager* manager)
{
    Manager_.Set(manager);
    if (manager) manager->Effects_.emplace_back(this);
}
