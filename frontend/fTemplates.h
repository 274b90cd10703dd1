#pragma once
// The template meshes that proxies draw, one of each, owned by the window's assets (TAssets
// loads and colours them from its template table); the mirror's proxies point at them. Never
// drawn themselves: proxies take their geometry, up and scale. A template whose file was missing
// stays empty and its proxies draw nothing. A new kind's model is one member here and one row
// in the template table of fAssets.cpp.

#include "scene/SceneObject.h"

struct TTemplates {
    TFreeForm SpiritModel, SpiritModelX, FoodModel, TreeModel, BombModel, ShellModel, ExplosionModel;
    TFreeForm BirdFlap1, BirdFlap2, BirdFlap3, BirdFlap4, BirdSit, BirdDead;
    TFreeForm CrabModel, HawkModel, GrazerModel, TrexModel, WeaponModel, MushroomModel;
};
