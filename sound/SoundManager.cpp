// Positional sound.
//   Device     - opening the default, a named or a loopback device; closing.
//   Listener   - place, orientation and master volume.
//   Samples    - the numbered library and its OpenAL buffers.
//   Emitters   - sources that play one sample once.
#include "sound/SoundManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <dlfcn.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

namespace {

// Drives one OpenAL device and context for playing mono samples at places in the scene. Open and
// OpenLoopback first close what was open, then both end in Start, which creates the context,
// applies the stored listener and volume and uploads the stored samples. Samples and listener
// settings are plain members that outlive the device, while sources and buffers exist only between
// Start and Close. Methods that talk to OpenAL go through MakeCurrent first, so its false result
// is the common test for a silent manager.
ALCdevice* AsDevice(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* AsContext(void* p) { return static_cast<ALCcontext*>(p); }

void QuietAlsaError(const char*, int, const char*, int, const char*, ...) {}

// OpenAL Soft, and the ALSA library it loads, print their own errors on stderr when they find no
// device: the caller learns of it from Open and says so once in its own words. OpenAL Soft reads
// its log level at its first call; a level the user has set is left alone. ALSA's messages go to
// a handler that says nothing; the library stays loaded, so that OpenAL Soft, loading it by the
// same name, finds the handler in place.
void QuietSoundLibraries()
{
    static bool done = false;
    if (done) return;
    done = true;
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
    if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL)) {
        if (auto setHandler = reinterpret_cast<int (*)(ErrorHandler)>(dlsym(alsa, "snd_lib_error_set_handler")))
            setHandler(&QuietAlsaError);
    }
}

constexpr float StartReferenceDistance = 5.0f;
constexpr float StartMaxDistance = 250.0f;

} // namespace

// --- Device

TSoundManager::TSoundManager() = default;

TSoundManager::~TSoundManager() { Close(); }

bool TSoundManager::Open(const std::string& deviceName, std::string& error)
{
    // Closing comes first, so a failed open leaves the manager silent and not on its former
    // device, and earlier emitter pointers are dead either way.
    Close();
    QuietSoundLibraries();
    ALCdevice* device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
    if (!device) {
        error = deviceName.empty() ? "no sound device could be opened" : "cannot open the sound device \"" + deviceName + "\"";
        return false;
    }
    return Start(device, false, error);
}

bool TSoundManager::OpenLoopback(int sampleRate, std::string& error)
{
    Close();
    QuietSoundLibraries();
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        error = "the OpenAL library has no loopback device";
        return false;
    }
    auto openLoopback =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    ALCdevice* device = openLoopback ? openLoopback(nullptr) : nullptr;
    if (!device) {
        error = "cannot open a loopback device";
        return false;
    }
    // The device is not yet in Device_, so Close could not release it; a refused format has to
    // close it here.
    if (!supported || !supported(device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        alcCloseDevice(device);
        error = "the loopback device cannot render stereo floats at that rate";
        return false;
    }
    // Both fields are set before Start, which reads sampleRate_ for the context's attributes and
    // clears Loopback_ again on failure.
    Loopback_ = true;
    sampleRate_ = sampleRate;
    return Start(device, true, error);
}

// Takes over device: it ends up in Device_ or, when no context can be made, is closed here.
bool TSoundManager::Start(void* device, bool loopback, std::string& error)
{
    std::vector<ALCint> attributes;
    if (loopback)
        attributes = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                      ALC_FREQUENCY, sampleRate_, ALC_HRTF_SOFT, ALC_FALSE};
    // The list is key and value pairs ended by a 0. An ordinary device gets the 0 alone, an empty
    // list, and keeps its own settings.
    attributes.push_back(0);
    ALCcontext* context = alcCreateContext(AsDevice(device), attributes.data());
    if (!context) {
        alcCloseDevice(AsDevice(device));
        Loopback_ = false;
        error = "cannot create a sound context";
        return false;
    }
    // Context_ must be set before the calls below: MakeCurrent tests it, and without it they would
    // store their values and send nothing.
    Device_ = device;
    Context_ = context;
    MakeCurrent();
    // With reference distance 5, the gain is 1 up to 5 units, 5/10 = 0.5 at 10 and 5/250 = 0.02
    // from the maximum distance 250 on.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    SetListener(ListenerPosition_, ListenerForward_, ListenerUp_);
    SetMasterVolume(MasterVolume_);
    // Uploads samples added while silent, and all of them again after a reopening, since Close
    // zeroed their buffer numbers but kept the data.
    for (TEntry& entry : Samples_) MakeBuffer(entry);
    return true;
}

void TSoundManager::Close()
{
    if (!Context_) return;
    MakeCurrent();
    // Sources go before buffers, because OpenAL refuses to delete a buffer that a source still
    // holds.
    for (auto& emitter : Emitters_) {
        alSourceStop(emitter->Source_);
        alDeleteSources(1, &emitter->Source_);
    }
    Emitters_.clear();
    for (TEntry& entry : Samples_)
        if (entry.Buffer) {
            alDeleteBuffers(1, &entry.Buffer);
            entry.Buffer = 0;
        }
    // The order matters: the context is released, then destroyed, and the device closes last, as
    // it cannot close while a context remains on it.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(AsContext(Context_));
    alcCloseDevice(AsDevice(Device_));
    Context_ = nullptr;
    Device_ = nullptr;
    Loopback_ = false;
}

// Several managers may be open at once (tests do it); each call speaks to its own context.
bool TSoundManager::MakeCurrent() const
{
    if (!Context_) return false;
    if (alcGetCurrentContext() != AsContext(Context_)) alcMakeContextCurrent(AsContext(Context_));
    return true;
}

bool TSoundManager::RenderLoopback(int frames, std::vector<float>& stereo)
{
    stereo.clear();
    if (!Loopback_ || !MakeCurrent() || frames <= 0) return false;
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(AsDevice(Device_), "alcRenderSamplesSOFT"));
    if (!render) return false;
    // Each frame is one left and one right float, so 22050 frames need 44100 floats.
    stereo.resize(std::size_t(frames) * 2);
    render(AsDevice(Device_), stereo.data(), frames);
    return true;
}

// --- Listener

void TSoundManager::SetListener(const TSoundVector& position, const TSoundVector& forward, const TSoundVector& up)
{
    // Stored before the check, so a place set while silent is applied by the next Start.
    ListenerPosition_ = position;
    ListenerForward_ = forward;
    ListenerUp_ = up;
    if (!MakeCurrent()) return;
    alListener3f(AL_POSITION, position.X, position.Y, position.Z);
    const ALfloat orientation[6] = {forward.X, forward.Y, forward.Z, up.X, up.Y, up.Z};
    alListenerfv(AL_ORIENTATION, orientation);
}

void TSoundManager::SetMasterVolume(float volume)
{
    // Infinity or NaN becomes 1 and -0.5 becomes 0, so OpenAL is never given a negative or
    // non-finite gain.
    MasterVolume_ = std::isfinite(volume) ? std::max(0.0f, volume) : 1.0f;
    if (MakeCurrent()) alListenerf(AL_GAIN, MasterVolume_);
}

// --- Samples

int TSoundManager::AddSample(TSoundSample sample)
{
    // The number is the index in Samples_, and entries are only appended, so a number stays valid
    // for the manager's life.
    Samples_.push_back(TEntry{std::move(sample), 0});
    if (Active()) MakeBuffer(Samples_.back());
    return int(Samples_.size()) - 1;
}

void TSoundManager::MakeBuffer(TEntry& entry)
{
    if (!MakeCurrent() || entry.Sample.Mono.empty() || entry.Sample.SampleRate <= 0) return;
    // Clears any older error, so that the checks below report on this buffer alone.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) return;
    alBufferData(buffer, AL_FORMAT_MONO16, entry.Sample.Mono.data(),
                 ALsizei(entry.Sample.Mono.size() * sizeof(int16_t)), entry.Sample.SampleRate);
    // On refusal the buffer name is given back and entry.Buffer stays 0, which Play takes as
    // nothing to play.
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return;
    }
    entry.Buffer = buffer;
}

int TSoundManager::FindSample(const std::string& name) const
{
    for (std::size_t i = 0; i < Samples_.size(); ++i)
        if (Samples_[i].Sample.Name == name) return int(i);
    return -1;
}

std::string TSoundManager::SampleName(int index) const
{
    return index >= 0 && index < SampleCount() ? Samples_[std::size_t(index)].Sample.Name : std::string();
}

// --- Emitters

TSoundEmitter* TSoundManager::AddEmitter()
{
    if (!MakeCurrent() || EmitterCount() >= MaxSources) return nullptr;
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return nullptr;
    alSourcef(source, AL_REFERENCE_DISTANCE, StartReferenceDistance);
    alSourcef(source, AL_MAX_DISTANCE, StartMaxDistance);
    alSourcei(source, AL_LOOPING, AL_FALSE);
    // The vector holds pointers, so an emitter keeps its address when the vector grows, and the
    // pointer handed out stays good until Close.
    Emitters_.push_back(std::unique_ptr<TSoundEmitter>(new TSoundEmitter(*this, source)));
    return Emitters_.back().get();
}

int TSoundManager::PlayingCount() const
{
    return int(std::count_if(Emitters_.begin(), Emitters_.end(), [](const auto& e) { return e->Playing(); }));
}

TSoundEmitter::TSoundEmitter(TSoundManager& manager, unsigned source) : Manager_(manager), Source_(source) {}

void TSoundEmitter::SetPosition(const TSoundVector& position)
{
    Position_ = position;
    if (Manager_.MakeCurrent()) alSource3f(Source_, AL_POSITION, position.X, position.Y, position.Z);
}

void TSoundEmitter::SetVolume(float volume)
{
    if (Manager_.MakeCurrent()) alSourcef(Source_, AL_GAIN, std::isfinite(volume) ? std::max(0.0f, volume) : 1.0f);
}

void TSoundEmitter::SetDistances(float reference, float maximum)
{
    // Written as negated comparisons so that NaN is refused too. A pair such as (5, 3) is ignored
    // and the former distances stay.
    if (!Manager_.MakeCurrent() || !(reference > 0) || !(maximum >= reference)) return;
    alSourcef(Source_, AL_REFERENCE_DISTANCE, reference);
    alSourcef(Source_, AL_MAX_DISTANCE, maximum);
}

bool TSoundEmitter::Play(int sample)
{
    if (!Manager_.MakeCurrent() || sample < 0 || sample >= Manager_.SampleCount()) return false;
    const unsigned buffer = Manager_.Samples_[std::size_t(sample)].Buffer;
    // A playing source does not accept another buffer, so it is stopped and emptied before the new
    // one is attached.
    alSourceStop(Source_);
    alSourcei(Source_, AL_BUFFER, 0);
    Sample_ = sample;
    if (!buffer) return false;
    alSourcei(Source_, AL_BUFFER, ALint(buffer));
    alSourcePlay(Source_);
    return true;
}

void TSoundEmitter::Stop()
{
    if (Manager_.MakeCurrent()) alSourceStop(Source_);
}

bool TSoundEmitter::Playing() const
{
    if (!Manager_.MakeCurrent()) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(Source_, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}
