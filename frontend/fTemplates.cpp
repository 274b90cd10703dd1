// The mounts of the templates: the one statement of how each template's proxies are turned,
// read by the mirror when it makes a proxy and by the assets when they turn a model at load.

#include "frontend/fTemplates.h"

#include <utility>

TMount MountOf(const TTemplates& t, const TFreeForm& mesh)
{
    const float facing = 450.0f;       // the mirror's Facing(0)
    const float weaponFacing = 270.0f; // the mirror's WeaponFacing(0)
    const TMount bot{&t.SpiritModel, {}, glm::vec3(0, 1, 0), 0, facing};
    const TMount bird{&t.BirdFlap2, glm::vec3(4, -1, 0), {}, 0, facing};
    const std::pair<const TFreeForm*, TMount> rows[] = {
        {&t.SpiritModel, bot},
        {&t.SpiritModelX, bot},
        {&t.FoodModel, {&t.FoodModel, {}, {}, 0, 0}},
        {&t.TreeModel, {&t.TreeModel, {}, {}, -90, 0}},
        {&t.BombModel, {&t.BombModel, {}, {}, 0, 0}},
        {&t.ShellModel, {&t.BombModel, {}, {}, 0, 0}},
        {&t.ExplosionModel, {&t.ExplosionModel, {}, {}, 0, 0}},
        {&t.BirdFlap1, bird},
        {&t.BirdFlap2, bird},
        {&t.BirdFlap3, bird},
        {&t.BirdFlap4, bird},
        {&t.BirdSit, bird},
        {&t.BirdDead, bird},
        {&t.CrabModel, {&t.CrabModel, {}, {}, -90, facing}},
        {&t.HawkModel, {&t.HawkModel, {}, {}, -90, facing}},
        {&t.GrazerModel, {nullptr, {}, {}, 90, facing}},
        {&t.TrexModel, {nullptr, {}, {}, 90, facing}},
        {&t.WeaponModel, {&t.WeaponModel, {}, {}, 90, weaponFacing}},
    };
    for (const auto& [template_, mount] : rows)
        if (template_ == &mesh) return mount;
    return {};
}

void GiveMount(TSceneObject& proxy, const TMount& mount)
{
    if (mount.UpFrom) proxy.SetUp(mount.UpFrom->Up());
    if (mount.ThenUp) proxy.SetUp(*mount.ThenUp);
    if (mount.ThenDirection) proxy.SetDirection(*mount.ThenDirection);
    if (mount.Pitch != 0) proxy.SetPitchAngle(mount.Pitch);
}
