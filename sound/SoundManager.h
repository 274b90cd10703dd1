#pragma once
// Positional sound over OpenAL Soft: one device and context, a library of samples, up to
// MaxSources emitters that each play one sample once at a place, and the listener.
//
// Coordinates are the scene's (X across, Y up, Z across; right-handed, as the scene camera uses
// them), so the listener can be set straight from the camera. Sound fades with distance as the
// inverse of the distance beyond each emitter's reference distance (5 at start), and stops fading
// at its maximum distance (250, the width of the land).
//
// When no device can be opened the manager stays inactive: samples are still numbered, but no
// emitter is made and nothing plays. The libraries underneath are kept from printing their own
// errors about it (a log level the user set for OpenAL Soft stands); Open's result says it all. Everything here runs on one thread, like the window.

#include <memory>
#include <string>
#include <vector>

#include "sound/SoundSample.h"

struct TSoundVector {
    float X = 0, Y = 0, Z = 0;
};

class TSoundManager;

/// A sound source with a place. Owned by its manager and valid until the manager closes or dies.
class TSoundEmitter {
public:
    /// Moves the emitter; a sound already playing moves with it.
    void SetPosition(const TSoundVector& position);
    TSoundVector Position() const { return Position_; }
    /// Gain of this emitter, 1 at start; values below 0 count as 0.
    void SetVolume(float volume);
    /// Distance up to which the sound keeps its full volume, and beyond which it fades no further.
    void SetDistances(float reference, float maximum);
    /// Stops what the emitter plays and starts sample number sample of the manager's library from
    /// its beginning, once. False (nothing plays) when the manager is inactive or there is no such
    /// sample.
    bool Play(int sample);
    void Stop();
    /// True while the last sound started here is still sounding.
    bool Playing() const;
    /// Number of the sample last started here, or -1.
    int Sample() const { return Sample_; }

private:
    friend class TSoundManager;
    explicit TSoundEmitter(TSoundManager& manager, unsigned source);
    TSoundManager& Manager_;
    unsigned Source_;
    TSoundVector Position_;
    int Sample_ = -1;
};

class TSoundManager {
public:
    static constexpr int MaxSources = 64;

    TSoundManager();
    ~TSoundManager();
    TSoundManager(const TSoundManager&) = delete;
    TSoundManager& operator=(const TSoundManager&) = delete;

    /// Opens the named output device (empty: the system's default) and switches the manager on.
    /// On failure the manager stays silent and error says why. Closes any device opened before.
    bool Open(const std::string& deviceName, std::string& error);
    bool Open() { std::string ignored; return Open({}, ignored); }
    /// Switches the manager on with a loopback device that plays nowhere: RenderLoopback pulls
    /// the mixed sound, faster than real time. Stereo, 32-bit float, at sampleRate. For tests.
    bool OpenLoopback(int sampleRate, std::string& error);
    /// Frees every emitter, sample buffer, the context and the device; the manager is silent again
    /// (samples stay numbered). Emitter pointers die here.
    void Close();
    bool Active() const { return Context_ != nullptr; }

    /// Listener at the camera: position, the direction it looks and its up direction.
    void SetListener(const TSoundVector& position, const TSoundVector& forward, const TSoundVector& up);
    /// Overall gain (the listener's), 1 at start.
    void SetMasterVolume(float volume);
    float MasterVolume() const { return MasterVolume_; }

    /// Appends a sample and returns its number (from 0), also while silent. A sample the device
    /// refuses keeps its number and plays nothing.
    int AddSample(TSoundSample sample);
    int SampleCount() const { return int(Samples_.size()); }
    /// Number of the first sample with that name, or -1.
    int FindSample(const std::string& name) const;
    /// The name of sample number index; empty for a number out of range.
    std::string SampleName(int index) const;

    /// A new emitter at the origin, volume 1, not playing; none when silent or MaxSources exist.
    TSoundEmitter* AddEmitter();
    int EmitterCount() const { return int(Emitters_.size()); }
    /// How many emitters are sounding now.
    int PlayingCount() const;

    /// Mixes frames frames from a loopback device into stereo (left, right interleaved). False
    /// when the manager was not opened with OpenLoopback.
    bool RenderLoopback(int frames, std::vector<float>& stereo);

private:
    friend class TSoundEmitter;
    struct TEntry {
        TSoundSample Sample;
        unsigned Buffer = 0; // 0: no buffer (silent manager or refused by the device)
    };
    bool MakeCurrent() const;
    bool Start(void* device, bool loopback, std::string& error);
    void MakeBuffer(TEntry& entry);

    void* Device_ = nullptr;  // ALCdevice
    void* Context_ = nullptr; // ALCcontext
    bool Loopback_ = false;
    int sampleRate_ = 0;
    float MasterVolume_ = 1.0f;
    TSoundVector ListenerPosition_, ListenerForward_{0, 0, -1}, ListenerUp_{0, 1, 0};
    std::vector<TEntry> Samples_;
    std::vector<std::unique_ptr<TSoundEmitter>> Emitters_;
};
