#pragma once
// Helpers for the tests of living things, creatures, the bot, tools, nets and blasts: things
// of our own classes put into the world where a test wants them, and a look at the vibes.

#include <cmath>

#include "WorldFixture.h"

class LifeWorld : public WorldFixture {
protected:
    /// Starts again from an empty world with the fixed seed (for one row of a case table).
    void Fresh() {
        TearDown();
        SetUp();
    }

    /// A thing of class T standing in the lists as a thing of the kind would, at rest at the spot.
    template <typename T>
    T* Adopt(ThingKind kind, float x, float y, float h, float size = 0.4f, float sizeH = 1.0f) {
        T* t = AddProbe<T>(kind, x, y, h);
        t->Position->SetShape(false, 2, size, size, sizeH);
        return t;
    }

    /// A plain bot (no plans, no squad), as the factory shapes a bot.
    AIBot* MakeBot(float x, float y, float h = 0) { return Adopt<AIBot>(tkQuestrelBot, x, y, h); }
    /// A creature with no behaviour of its own beyond the living step.
    AICreature* MakeCreature(float x, float y, float h = 0, ThingKind kind = tkCrab) {
        return Adopt<AICreature>(kind, x, y, h, 0.3f, 0.2f);
    }
    /// A plain living thing.
    AILivingThing* MakeLiving(float x, float y) { return Adopt<AILivingThing>(tkGrazer, x, y, 0); }

    AIBall* MakeBall(float x, float y, float h = 0) { return MakeAt<AIBall>(tkBall, x, y, h); }

    /// Vibes in the world carrying the sound.
    int Vibes(int32_t sound) {
        int n = 0;
        const auto& present = *List().Present;
        for (int32_t i = 0; i < present.Count(); ++i) {
            auto* vibe = dynamic_cast<AIVibe*>(present.Thing(i));
            if (vibe && vibe->InWorld && vibe->SoundIndex == sound) ++n;
        }
        return n;
    }

    /// The vibe of the sound standing at the thing's place, or null.
    AIVibe* VibeAt(int32_t sound, const AIThing* at) {
        const auto& present = *List().Present;
        for (int32_t i = 0; i < present.Count(); ++i) {
            auto* vibe = dynamic_cast<AIVibe*>(present.Thing(i));
            if (vibe && vibe->SoundIndex == sound && vibe->Position->X == at->Position->X &&
                vibe->Position->Y == at->Position->Y && vibe->Position->H == at->Position->H)
                return vibe;
        }
        return nullptr;
    }

    int InPresent(ThingKind kind) { return List().Present->CountKind(kind); }
};
