// The fire particle system: births from effects, isotropic bursts, ageing, the look of a particle
// as it ages, and the embers a manager leaves.

#include "scene/Fire.h"

#include "scene/Scene.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

// ---- the look ------------------------------------------------------------------------------

namespace {
// A flame that dies young fades out over its last moments instead of winking out.
constexpr float FadeOutSeconds = 0.25f;
} // namespace

TParticleLook TFireLook::Look(const TFireParticle& p) const
{
    const float heat = std::max(HeatTime, 1e-3f);
    const float smokeEnd = std::max(SmokeTime, 2.0f * heat + 1e-3f);
    const float age = std::max(p.Age, 0.0f);
    const float hot = age * std::max(p.Cooling, 0.0f);  // on the cooling clock
    const glm::vec3 inner(InnerColor), outer(OuterColor);
    const glm::vec3 dull = outer * glm::vec3(0.55f, 0.2f, 0.2f);
    glm::vec3 hue;
    float cover;
    if (hot < heat) {
        // White-hot for a moment, yellow, then orange: the yellow between is the inner colour
        // with its blue burnt off.
        const float t = hot / heat;
        const glm::vec3 yellow(inner.r, inner.g * 0.85f, inner.b * 0.3f);
        hue = t < 0.25f ? glm::mix(inner, yellow, t / 0.25f) : glm::mix(yellow, outer, (t - 0.25f) / 0.75f);
        cover = FlameCover;
    } else if (hot < 2.0f * heat) {
        // Cooling to a dull red while the glow gives way to smoke.
        const float t = (hot - heat) / heat;
        hue = glm::mix(outer, dull, std::min(1.0f, 2.0f * t)) * (1.0f - t) + SmokeColor * t;
        cover = FlameCover + (SmokeCover - FlameCover) * t;
    } else {
        hue = SmokeColor;
        const float smoke = 2.0f * heat / std::max(p.Cooling, 1e-3f);  // when it became smoke, in seconds
        const float t = std::clamp((age - smoke) / std::max(smokeEnd - smoke, 1e-3f), 0.0f, 1.0f);
        cover = SmokeCover * (1.0f - t);
    }
    cover *= std::clamp((p.Life - age) / FadeOutSeconds, 0.0f, 1.0f);
    TParticleLook look;
    // Flames give light beyond what they hide: where many crowd, the fire is brighter than each
    // flame's colour, up to FlameGlow times it.
    const float glow = hot < heat ? FlameGlow : hot < 2.0f * heat ? FlameGlow + (1.0f - FlameGlow) * (hot - heat) / heat : 1.0f;
    look.Colour = hue * cover * glow;
    look.Cover = cover;
    // A flame swells fast, smoke spreads more slowly.
    look.Size = ParticleSize * (1.0f + (SmokeGrowth - 1.0f) * std::sqrt(std::clamp(age / smokeEnd, 0.0f, 1.0f)));
    return look;
}

void TFireLook::Move(std::vector<TFireParticle>& particles, float dt) const
{
    for (TFireParticle& p : particles) {
        const float k = Drag * p.Slowing;
        if (k > 0.0f) {
            // Exactly as the air slows it, however long the step: a stall or a photograph taken
            // late does not throw the sparks beyond their reach.
            const float keep = std::exp(-k * dt);
            const float gone = (1.0f - keep) / k;
            p.Position += p.Velocity * gone + FireDir * ((dt - gone) / k);
            p.Velocity = p.Velocity * keep + FireDir * gone;
        } else {
            p.Position += p.Velocity * dt;
            p.Velocity += FireDir * dt;
        }
        p.Age += dt;
    }
    // Smoke that has thinned out to nothing is gone, whatever life it had left.
    const float smokeEnd = std::max(SmokeTime, 2.0f * std::max(HeatTime, 1e-3f) + 1e-3f);
    particles.erase(std::remove_if(particles.begin(), particles.end(),
                                   [smokeEnd](const TFireParticle& p) { return p.Age >= p.Life || p.Age >= smokeEnd; }),
                    particles.end());
}

// ---- the manager ---------------------------------------------------------------------------

TFireManager::TFireManager(TScene& scene) : Scene_(&scene), RandomState(0x9E3779B9u)
{
    Scene_->FireManagers_.push_back(this);
}

TFireManager::~TFireManager()
{
    auto& list = Scene_->FireManagers_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // Without a cadencer nothing would ever move the embers on: they are not left.
    if (Cadencer_ && !Particles_.empty())
        Scene_->Embers_.push_back({static_cast<const TFireLook&>(*this), Cadencer_, std::move(Particles_)});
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

void TFireManager::Emit(const glm::vec3& at, const glm::vec3& velocity, float life, float cooling, float slowing)
{
    if (static_cast<int>(Particles_.size()) >= MaxParticles) return;
    TParticle p;
    p.Position = at;
    p.Velocity = velocity;
    p.Life = life > 0.0f ? life : 0.001f;
    p.Cooling = cooling;
    p.Slowing = slowing;
    Particles_.push_back(p);
}

void TFireManager::IsotropicExplosion(float minInitialSpeed, float maxInitialSpeed, float lifeBoostFactor, int count)
{
    const std::vector<TFireEffect*> effects = Effects();
    if (effects.empty()) return;
    const int room = std::max(0, MaxParticles - static_cast<int>(Particles_.size()));
    const int total = count < 0 ? room : std::min(count, room);
    for (int i = 0; i < total; ++i) {
        const TSceneObject* host = effects[static_cast<std::size_t>(i) % effects.size()]->Host();
        // A uniform direction on the sphere: height uniform in [-1, 1], angle uniform round it.
        const float z = Random01() * 2.0f - 1.0f;
        const float a = Random01() * 6.2831853f;
        const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        const glm::vec3 dir(r * std::cos(a), z, r * std::sin(a));
        const float speed = minInitialSpeed + (maxInitialSpeed - minInitialSpeed) * Random01();
        // Each spark is slowed by the air at its own rate, between 0.6 and 3 times the look's
        // Drag; how far it gets of the farthest any can get decides how soon it cools.
        const float slowing = 0.6f + 2.4f * Random01();
        const float reach = speed / slowing, nearest = minInitialSpeed / 3.0f, farthest = maxInitialSpeed / 0.6f;
        const float share = farthest > nearest ? (reach - nearest) / (farthest - nearest) : 0.5f;
        Emit(host->AbsolutePosition(), dir * speed, ParticleLife * lifeBoostFactor, 0.75f + 0.6f * share, slowing);
    }
}

void TFireManager::Advance(double seconds)
{
    if (!(seconds > 0.0)) return;
    Move(Particles_, static_cast<float>(seconds));
    Effects_.erase(std::remove_if(Effects_.begin(), Effects_.end(),
                                  [this](const TObjectLink<TFireEffect>& l) { return !l || l->Manager() != this; }),
                   Effects_.end());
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
        while (effect->Pending >= ParticleInterval) {
            effect->Pending -= ParticleInterval;
            const glm::vec3 offset(Random01() * 2.0f - 1.0f, Random01() * 2.0f - 1.0f, Random01() * 2.0f - 1.0f);
            const glm::vec3 spread(Random01() - 0.5f, Random01() * 0.5f, Random01() - 0.5f);
            Emit(centre + offset * FireRadius * 0.5f, InitialDir + spread, ParticleLife * (0.6f + 0.4f * Random01()));
        }
    }
}

void TFireEffect::SetManager(TFireManager* manager)
{
    Manager_.Set(manager);
    if (manager) manager->Effects_.emplace_back(this);
}
