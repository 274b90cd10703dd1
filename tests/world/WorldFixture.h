#pragma once
// A fresh reality with a fixed seed for every test, and the frame step the window runs.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "world/cAIWorld.h"

/// A thing whose behaviour a test writes: OnAct runs after the base Act, OnDestroy when it is
/// freed, and hurts are summed.
class ProbeThing : public AIThing {
public:
    explicit ProbeThing(AIThingList* owner) : AIThing(owner) {}
    ~ProbeThing() override
    {
        if (OnDestroy) OnDestroy();
    }
    void Act() override
    {
        AIThing::Act();
        if (OnAct) OnAct(*this);
    }
    void Hurt(int32_t amount) override { HurtTaken += amount; }

    std::function<void(ProbeThing&)> OnAct;
    std::function<void()> OnDestroy;
    int32_t HurtTaken = 0;
};

class WorldFixture : public ::testing::Test {
protected:
    static constexpr uint64_t Seed = 20261220;

    void SetUp() override
    {
        Reality = std::make_unique<AIReality>();
        SeedRandom(Seed);
    }

    void TearDown() override { Reality.reset(); }

    AIEnvironment& Env() { return *TheEnvironment; }
    AIThingList& List() { return *TheEnvironment->ThingList; }

    /// CreateThing of the kind, failing the test when it is refused.
    template <typename T = AIThing> T* Make(ThingKind kind)
    {
        AIThing* t = List().CreateThing(kind);
        EXPECT_NE(t, nullptr) << "kind " << kind << " refused";
        return static_cast<T*>(t);
    }

    /// A thing of the kind put at (x, y, h), at rest.
    template <typename T = AIThing> T* MakeAt(ThingKind kind, float x, float y, float h)
    {
        T* t = Make<T>(kind);
        if (t) {
            t->Position->SetLocation(x, y, h);
            t->Position->Velocity->Clear();
            t->Position->AppliedForce->Clear();
        }
        return t;
    }

    /// A thing of class T (a ProbeThing, a plain AICreature ...) standing for the kind at
    /// (x, y, h), entered in the lists and counted as a factory would. Its behaviour is T's,
    /// not the kind's, so tests of the core stay apart from the species.
    template <typename T = ProbeThing> T* AddProbe(ThingKind kind, float x = 0, float y = 0, float h = 0)
    {
        auto* probe = new T(&List());
        probe->Kind = kind;
        probe->Position->SetLocation(x, y, h);
        List().Enter(probe);
        return probe;
    }

    /// One frame as the window runs it, without the mirror: the tick, then the frame's end.
    void Frame()
    {
        Reality->Tick();
        List().EndFrame();
    }

    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) Frame();
    }

    std::unique_ptr<AIReality> Reality;
};
