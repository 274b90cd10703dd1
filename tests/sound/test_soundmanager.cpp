/*
 * Plays generated tones through TSoundManager's loopback output and judges them by the energy
 * rendered into each stereo channel, so no sound hardware is involved. The LoopbackSound fixture
 * opens the manager, loads a long tone as sample 0 and a short blip as sample 1, and adds one
 * emitter. Measure both advances playback and returns the loudness, so the order of Play and
 * Measure calls matters. The SilentSound tests cover a manager whose device could not be opened.
 */
#include "sound/SoundManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

constexpr int Rate = 48000;

// A 440 Hz sine with a peak of 12000, well below the 16-bit limit. At 48000 Hz, 0.05 seconds make
// 2400 frames.
TSoundSample Tone(const char* name, double seconds)
{
    TSoundSample s;
    s.Name = name;
    s.SampleRate = Rate;
    const int n = int(seconds * Rate);
    for (int i = 0; i < n; ++i) s.Mono.push_back(int16_t(12000 * std::sin(2 * M_PI * 440.0 * i / Rate)));
    return s;
}

// Sums of squared samples, so energy and not amplitude: half the amplitude gives a quarter of the
// value. Sums also grow with length, so compare measurements of equally many frames.
struct TLoudness {
    double Left = 0, Right = 0;
    double Total() const { return Left + Right; }
};

// Renders the next frames and sums their energy. A loopback device moves on only as it is
// rendered, so this is also how the tests let time pass. EXPECT_TRUE is used because the ASSERT
// macros need a function returning void.
TLoudness Measure(TSoundManager& manager, int frames)
{
    std::vector<float> stereo;
    EXPECT_TRUE(manager.RenderLoopback(frames, stereo));
    TLoudness l;
    for (std::size_t i = 0; i + 1 < stereo.size(); i += 2) {
        l.Left += double(stereo[i]) * stereo[i];
        l.Right += double(stereo[i + 1]) * stereo[i + 1];
    }
    return l;
}

class LoopbackSound : public ::testing::Test {
protected:
    // Runs before each test with a new Manager, so the sample numbers 0 and 1 hold in all of them.
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(Manager.OpenLoopback(Rate, error)) << error;
        ASSERT_EQ(Manager.AddSample(Tone("tone.wav", 2.0)), 0);
        ASSERT_EQ(Manager.AddSample(Tone("blip.wav", 0.05)), 1);
        Emitter = Manager.AddEmitter();
        ASSERT_NE(Emitter, nullptr);
    }
    TSoundManager Manager;
    TSoundEmitter* Emitter = nullptr;
};

} // namespace

TEST_F(LoopbackSound, EmittersAreHeardFromWhereTheyAre)
{
    struct Case {
        const char* name;
        // Right is forward cross up: (0, 0, -1) x (0, 1, 0) = (1, 0, 0), and (1, 0, 0) x (0, 1, 0)
        // = (0, 0, 1).
        TSoundVector forward;
        TSoundVector at;
        bool rightLouder;
    } cases[] = {
        {"right of a listener looking along -Z", {0, 0, -1}, {10, 0, 0}, true},
        {"left of a listener looking along -Z", {0, 0, -1}, {-10, 0, 0}, false},
        {"a listener turned round hears +X on the left", {0, 0, 1}, {10, 0, 0}, false},
        {"a listener looking along +X has +Z on the right", {1, 0, 0}, {0, 0, 10}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Manager.SetListener({0, 0, 0}, c.forward, {0, 1, 0});
        Emitter->SetPosition(c.at);
        // Starts the tone afresh for each case; its 2 seconds easily outlast the tenth of a second
        // measured.
        ASSERT_TRUE(Emitter->Play(0));
        const TLoudness l = Measure(Manager, Rate / 10);
        ASSERT_GT(l.Total(), 1.0);
        // Four times the energy is twice the amplitude.
        if (c.rightLouder)
            EXPECT_GT(l.Right, 4 * l.Left);
        else
            EXPECT_GT(l.Left, 4 * l.Right);
    }
}

TEST_F(LoopbackSound, DistanceAndMasterVolumeSetTheLoudness)
{
    Manager.SetListener({0, 0, 0}, {0, 0, -1}, {0, 1, 0});
    // Both positions lie straight ahead, so distance alone changes, not the balance between the
    // channels.
    Emitter->SetPosition({0, 0, -3});
    Emitter->Play(0);
    const double near = Measure(Manager, Rate / 10).Total();
    Emitter->SetPosition({0, 0, -100});
    // Restarted so that both measurements cover the same stretch of the tone. Energy goes with the
    // square of the amplitude, so 5 / 100 = 1 / 20 becomes 1 / 400.
    Emitter->Play(0);
    const double far = Measure(Manager, Rate / 10).Total();
    // Full volume within the reference distance of 5; at 100 the amplitude is a twentieth.
    EXPECT_NEAR(far / near, 1.0 / 400, 0.5 / 400);

    Manager.SetMasterVolume(0);
    Emitter->Play(0);
    EXPECT_EQ(Measure(Manager, Rate / 10).Total(), 0.0);
    EXPECT_EQ(Manager.MasterVolume(), 0.0f);
}

TEST_F(LoopbackSound, ASamplePlaysOnceAndARestartTakesTheEmitterOver)
{
    EXPECT_TRUE(Emitter->Play(1));
    EXPECT_TRUE(Emitter->Playing());
    Measure(Manager, Rate / 5); // four times the blip's length
    EXPECT_FALSE(Emitter->Playing());
    EXPECT_EQ(Measure(Manager, Rate / 10).Total(), 0.0) << "the blip must not loop";

    EXPECT_TRUE(Emitter->Play(0));
    EXPECT_TRUE(Emitter->Play(1)); // cuts the long tone off
    EXPECT_EQ(Emitter->Sample(), 1);
    Measure(Manager, Rate / 5);
    // Had the 2 second tone survived the restart, it would still be playing after these 0.2
    // seconds.
    EXPECT_FALSE(Emitter->Playing());
    EXPECT_EQ(Manager.PlayingCount(), 0);

    // Two samples are loaded, so 2 is the first number past the end.
    EXPECT_FALSE(Emitter->Play(2));
    EXPECT_FALSE(Emitter->Play(-1));
}

TEST_F(LoopbackSound, AtMostSixtyFourEmitters)
{
    // Counts from 1 because the fixture has already added an emitter.
    for (int i = 1; i < TSoundManager::MaxSources; ++i) ASSERT_NE(Manager.AddEmitter(), nullptr) << i;
    EXPECT_EQ(Manager.AddEmitter(), nullptr);
    EXPECT_EQ(Manager.EmitterCount(), 64);
}

TEST_F(LoopbackSound, SamplesAreFoundByName)
{
    Manager.AddSample(Tone("tone.wav", 0.1)); // a second sample of the same name
    // The duplicate gets number 2, but a search by name returns the earliest match.
    EXPECT_EQ(Manager.FindSample("tone.wav"), 0);
    EXPECT_EQ(Manager.FindSample("blip.wav"), 1);
    EXPECT_EQ(Manager.FindSample("none.wav"), -1);
    EXPECT_EQ(Manager.SampleName(2), "tone.wav");
    EXPECT_EQ(Manager.SampleName(3), "");
}

TEST(SilentSound, ADeviceThatCannotBeOpenedLeavesTheManagerSilent)
{
    TSoundManager manager;
    std::string error;
    EXPECT_FALSE(manager.Open("no such sound device", error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(manager.Active());
    // Samples keep their numbers while silent; nothing else does anything.
    EXPECT_EQ(manager.AddSample(Tone("tone.wav", 0.1)), 0);
    EXPECT_EQ(manager.FindSample("tone.wav"), 0);
    EXPECT_EQ(manager.AddEmitter(), nullptr);
    EXPECT_EQ(manager.PlayingCount(), 0);
    std::vector<float> stereo;
    EXPECT_FALSE(manager.RenderLoopback(100, stereo));
    manager.SetListener({1, 2, 3}, {0, 0, -1}, {0, 1, 0});
    // Closing a manager that never opened must be harmless and must keep its samples, as sample 0
    // is played below.
    manager.Close();

    // Opening later gives the samples loaded meanwhile a voice.
    ASSERT_TRUE(manager.OpenLoopback(Rate, error)) << error;
    TSoundEmitter* emitter = manager.AddEmitter();
    ASSERT_NE(emitter, nullptr);
    EXPECT_TRUE(emitter->Play(0));
    // Measures 2400 frames, half of the 0.1 second sample.
    EXPECT_GT(Measure(manager, Rate / 20).Total(), 1.0);
}

TEST(SilentSound, AMachineWithoutSoundRunsSilent)
{
    // A fresh process, so that OpenAL Soft reads its drivers list from this environment.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in a child process, so the changed environment does not reach the other
    // tests. Exit code 0 means that opening failed, the manager is inactive and it hands out no
    // emitter.
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
            setenv("ALSOFT_LOGLEVEL", "0", 1);
            TSoundManager manager;
            const bool opened = manager.Open();
            std::exit(!opened && !manager.Active() && manager.AddEmitter() == nullptr ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
