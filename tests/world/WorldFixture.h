#pragma once
// A fresh reality with a fixed seed for every test, and the frame step the window runs.

#include <gtest/gtest.h>

#include <memory>

#include "world/cAIWorld.h"

class WorldFixture : public ::testing::Test {
protected:
    static constexpr uint64_t Seed = 20261220;

    void SetUp() override {
        Reality = std::make_unique<AIReality>();
        SeedRandom(Seed);
    }

    void TearDown() override { Reality.reset(); }

    AIEnvironment& Env() { return *TheEnvironment; }
    AIThingList& List() { return *TheEnvironment->ThingList; }

    /// CreateThing of the kind, failing the test when it is refused.
    template <typename T = AIThing>
    T* Make(ThingKind kind) {
        AIThing* t = List().CreateThing(kind);
        EXPECT_NE(t, nullptr) << "kind " << kind << " refused";
        return static_cast<T*>(t);
    }

    /// A thing of the kind put at (x, y, h), at rest.
    template <typename T = AIThing>
    T* MakeAt(ThingKind kind, float x, float y, float h) {
        T* t = Make<T>(kind);
        if (t) {
            t->Position->SetLocation(x, y, h);
            t->Position->Velocity->Clear();
            t->Position->AppliedForce->Clear();
        }
        return t;
    }

    /// One frame as the window runs it: the tick, the freeing of departed things, the
    /// mirroring of arrived ones.
    void Frame() {
        Reality->Tick();
        List().PurgeDeparted();
        List().ClearArrived();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    std::unique_ptr<AIReality> Reality;
};
