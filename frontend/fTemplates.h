#pragma once
// The template meshes that proxies draw, one of each, owned by the window's assets (TAssets
// loads and colours them from its template table); the mirror's proxies point at them. Never
// drawn themselves: proxies take their geometry, up and scale. A template whose file was missing
// stays empty and its proxies draw nothing. A new kind's model is one member here and one row
// in the template table of fAssets.cpp.

#include "scene/SceneObject.h"

#include <optional>

struct TTemplates {
    TFreeForm SpiritModel, SpiritModelX, FoodModel, TreeModel, BombModel, ShellModel, ExplosionModel;
    TFreeForm BirdFlap1, BirdFlap2, BirdFlap3, BirdFlap4, BirdSit, BirdDead;
    TFreeForm CrabModel, HawkModel, GrazerModel, TrexModel, WeaponModel, MushroomModel;
};

/// How the mirror turns a template's proxies when it makes them, at heading 0: the up of a
/// template ("up from M", its up as it stands), then an up and a direction of their own, then a
/// pitch. Roll is the facing roll at heading 0 (0 for things turned at random): the mirror gives
/// it as the thing turns, and the assets turn each model once at load so that under all of these
/// it stands upright and looks along its thing's heading.
struct TMount {
    const TFreeForm* UpFrom = nullptr;
    std::optional<glm::vec3> ThenUp;
    std::optional<glm::vec3> ThenDirection;
    float Pitch = 0;
    float Roll = 0;
};

/// The mount of the template, one of t's; unturned for one that no proxy is made of.
TMount MountOf(const TTemplates& t, const TFreeForm& mesh);
/// Gives a new proxy the mount's up, direction and pitch, in that order; not the roll.
void GiveMount(TSceneObject& proxy, const TMount& mount);
