#pragma once
// Helpers for the tests of plants, animals, goals and squads.

#include <algorithm>
#include <vector>

#include "WorldFixture.h"

class NatureFixture : public WorldFixture {
protected:
    /// Sound numbers of the vibes made during the last tick, in list order.
    std::vector<int32_t> NewSounds() {
        std::vector<int32_t> sounds;
        AIThingReferenceList& present = *List().Present;
        for (int32_t i = 0; i < present.Count(); ++i)
            if (auto* vibe = dynamic_cast<AIVibe*>(present.Thing(i)); vibe != nullptr && vibe->Age == 0)
                sounds.push_back(vibe->SoundIndex);
        return sounds;
    }

    bool HeardLastTick(int32_t sound) {
        const std::vector<int32_t> sounds = NewSounds();
        return std::find(sounds.begin(), sounds.end(), sound) != sounds.end();
    }

    /// True while a thing with the id is in the world (safe after the thing has been freed).
    bool Exists(int32_t id) {
        AIThingReferenceList& present = *List().Present;
        for (int32_t i = 0; i < present.Count(); ++i)
            if (present.Thing(i)->Id == id) return true;
        return false;
    }

    int32_t CountOf(ThingKind kind) { return List().Present->CountKind(kind); }
};
