// The sounds, synthesised: oscillators, filtered noise and envelopes, each sound finished the same
// way (no offset, peak at -1 dB, short fades so that nothing clicks) and written as mono 16-bit WAV.
//
//   synthesis kit · the sounds in the order of the program's sound list · MakeSounds
#include "AssetMakers.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace makeassets {
namespace {

// Builds sound effects as vectors of samples and writes them out as WAV files. Each maker function
// starts a Wave, and helpers such as AddTone, AddNoise and AddVowel mix layers into it by adding
// at a start time, so layers may overlap and go in in any order. MakeSounds walks a table of
// makers, passes each result through Finish and then hands it to WriteWav. Levels inside a maker
// matter only relative to each other, because Finish rescales the whole sound. Makers share no
// state: those that need randomness seed their own Noise with a fixed number, so one sound can be
// changed without altering another.
constexpr int kRate = 22050;
constexpr float kPi = std::numbers::pi_v<float>;

using Wave = std::vector<float>;

// The length is truncated to whole samples: 1.6 seconds gives 35280. Makers start from this when
// the sound needs a fixed length, and from an empty Wave when the added layers decide it.
Wave Silence(float seconds) { return Wave(static_cast<size_t>(seconds * kRate), 0.0f); }
float TimeOf(size_t i) { return static_cast<float>(i) / kRate; }

class Noise {
 public:
  // An xorshift state of zero would stay zero for good, so the added 1 keeps seed 0 usable. The
  // multiplication wraps and spreads small neighbouring seeds far apart.
  explicit Noise(uint32_t seed) : State(seed * 2654435761u + 1) {}
  float Next() {  // uniform in [-1, 1)
    State ^= State << 13;
    State ^= State >> 17;
    State ^= State << 5;
    // The top 24 bits fit a float exactly. Divided by 2^23 they span 0 to just under 2, so the
    // result reaches -1 but never 1.
    return static_cast<float>(State >> 8) / static_cast<float>(1 << 23) - 1.0f;
  }
  // Maps Next() to [0, 1), excluding 1; Nightingale's note count relies on that. It advances the
  // same state, so each call shifts all later draws.
  float Unit() { return (Next() + 1) / 2; }

 private:
  uint32_t State;
};

// A second-order section (the usual cookbook forms).
class Filter {
 public:
  static Filter BandPass(float centre, float q) { return Make(centre, q, 0); }
  static Filter LowPass(float cutoff, float q = 0.707f) { return Make(cutoff, q, 1); }
  static Filter HighPass(float cutoff, float q = 0.707f) { return Make(cutoff, q, 2); }
  // Keeps the last two inputs and outputs between calls, so samples must be fed in order and each
  // signal needs a Filter of its own.
  float Run(float x) {
    const float y = B0 * x + B1 * X1 + B2 * X2 - A1 * Y1 - A2 * Y2;
    X2 = X1;
    X1 = x;
    Y2 = Y1;
    Y1 = y;
    return y;
  }
  // Replaces the coefficients only. The stored history stays, so a filter can be swept while it
  // runs without restarting from silence at each change.
  void Retune(float frequency, float q, int kind) {
    const Filter f = Make(frequency, q, kind);
    B0 = f.B0, B1 = f.B1, B2 = f.B2, A1 = f.A1, A2 = f.A2;
  }

 private:
  // Kind 0 is band-pass, 1 low-pass and anything else high-pass. All coefficients are divided by
  // a0, so Run needs no division. The band-pass has a gain of 1 at its centre whatever q is, so a
  // larger q narrows the band without making the centre louder.
  static Filter Make(float f, float q, int kind) {
    // Stays under half the sample rate: the ceiling is 9922.5 Hz against 11025. Beyond that half
    // the sine turns negative and the filter would become unstable.
    f = std::clamp(f, 10.0f, kRate * 0.45f);
    const float w = 2 * kPi * f / kRate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
    const float a0 = 1 + alpha;
    Filter r;
    if (kind == 0) {
      r.B0 = alpha / a0, r.B1 = 0, r.B2 = -alpha / a0;
    } else if (kind == 1) {
      r.B0 = (1 - c) / 2 / a0, r.B1 = (1 - c) / a0, r.B2 = (1 - c) / 2 / a0;
    } else {
      r.B0 = (1 + c) / 2 / a0, r.B1 = -(1 + c) / a0, r.B2 = (1 + c) / 2 / a0;
    }
    r.A1 = -2 * c / a0, r.A2 = (1 - alpha) / a0;
    return r;
  }
  float B0 = 1, B1 = 0, B2 = 0, A1 = 0, A2 = 0, X1 = 0, X2 = 0, Y1 = 0, Y2 = 0;
};

// Every part of a sound ends with a short fall to silence, whatever its own level is then: a
// tone or a burst cut off at a tenth of its loudness clicks.
float EndTaper(size_t i, size_t count) {
  // 3 ms is 66 samples; a part shorter than 132 samples tapers over its second half instead. With
  // a taper of 66, the gain is 0.5 at 33 samples from the end and 0 on the last one. Callers must
  // keep i below count, or the unsigned subtraction below wraps.
  const size_t taper = std::min(count / 2, static_cast<size_t>(0.003f * kRate));
  const size_t left = count - 1 - i;
  if (taper == 0 || left >= taper) return 1.0f;
  return 0.5f - 0.5f * std::cos(kPi * static_cast<float>(left) / static_cast<float>(taper));
}

// Adds a tone whose frequency and loudness follow the given curves of time from its start.
void AddTone(Wave& w, float start, float length, const std::function<float(float)>& frequency,
             const std::function<float(float)>& level,
             const std::function<float(float)>& shape = [](float p) { return std::sin(p); }) {
  // The phase is summed step by step, not computed as frequency times time, so a changing
  // frequency bends the tone without jumps in the waveform.
  float phase = 0;
  const size_t first = static_cast<size_t>(start * kRate);
  const size_t count = static_cast<size_t>(length * kRate);
  // Grows the wave but never shortens it, so a layer that runs past the end lengthens the sound.
  if (w.size() < first + count) w.resize(first + count, 0.0f);
  for (size_t i = 0; i < count; ++i) {
    const float t = TimeOf(i);
    phase += 2 * kPi * frequency(t) / kRate;
    // One subtraction is enough as long as the frequency stays below the sample rate. The shape
    // functions depend on this, since they are defined for one turn, 0 to 2 pi, only.
    if (phase > 2 * kPi) phase -= 2 * kPi;
    w[first + i] += EndTaper(i, count) * level(t) * shape(phase);
  }
}

// The three shapes take a phase within one turn. Saw climbs from -1 to 1, Square switches between
// 0.6 and -0.6, and Triangle goes from -1 up to 1 at pi and back.
float Saw(float p) { return p / kPi - 1; }
float Square(float p) { return p < kPi ? 0.6f : -0.6f; }
float Triangle(float p) { return p < kPi ? p / kPi * 2 - 1 : 3 - p / kPi * 2; }

// An envelope: a rise of `attack` seconds, then an exponential fall with the given time constant.
std::function<float(float)> Strike(float attack, float decay, float gain = 1) {
  return [=](float t) {
    if (t < attack) return gain * t / attack;
    return gain * std::exp(-(t - attack) / decay);
  };
}

// A vowel: a buzz at the given pitch shaped by two or three formants.
void AddVowel(Wave& w, float start, float length, const std::function<float(float)>& pitch,
              std::vector<float> formants, const std::function<float(float)>& level) {
  Wave buzz;
  // The buzz is made at constant level, and the caller's envelope is applied after the filters, so
  // that it also shapes their ringing.
  AddTone(buzz, 0, length, pitch, [](float) { return 1.0f; }, Saw);
  std::vector<Filter> bands;
  for (float f : formants) bands.push_back(Filter::BandPass(f, 6));
  const size_t first = static_cast<size_t>(start * kRate);
  if (w.size() < first + buzz.size()) w.resize(first + buzz.size(), 0.0f);
  for (size_t i = 0; i < buzz.size(); ++i) {
    float y = 0, weight = 1;
    // The bands run side by side on the same buzz and are summed with weights 1, 0.6 and 0.36, so
    // the order of the formants sets their loudness.
    for (Filter& b : bands) {
      y += weight * b.Run(buzz[i]);
      weight *= 0.6f;
    }
    w[first + i] += EndTaper(i, buzz.size()) * y * level(TimeOf(i));
  }
}

// The noise is taken by reference, so successive bursts continue one random sequence and differ.
// The filter is taken by value, so each burst starts from the state passed in and leaves the
// caller's copy untouched.
void AddNoise(Wave& w, float start, float length, Noise& noise, Filter filter,
              const std::function<float(float)>& level) {
  const size_t first = static_cast<size_t>(start * kRate);
  const size_t count = static_cast<size_t>(length * kRate);
  if (w.size() < first + count) w.resize(first + count, 0.0f);
  for (size_t i = 0; i < count; ++i) w[first + i] += EndTaper(i, count) * level(TimeOf(i)) * filter.Run(noise.Next());
}

// Removes any offset, sets the peak to -1 dB and fades both ends over a few milliseconds.
Wave Finish(Wave w) {
  Filter dc = Filter::HighPass(25);
  for (float& s : w) s = dc.Run(s);
  // Soft edges first, so that the loudest moment left is the one brought to full level.
  const size_t fadeIn = std::min(w.size() / 4, static_cast<size_t>(0.004f * kRate));
  // The limit of a quarter keeps the two fades from meeting in short sounds. Blip, at 0.06
  // seconds, fades out over 330 samples instead of the usual 441.
  const size_t fadeOut = std::min(w.size() / 4, static_cast<size_t>(0.02f * kRate));
  for (size_t i = 0; i < fadeIn; ++i)
    w[i] *= 0.5f - 0.5f * std::cos(kPi * static_cast<float>(i) / static_cast<float>(fadeIn));
  for (size_t i = 0; i < fadeOut; ++i)
    w[w.size() - 1 - i] *= 0.5f - 0.5f * std::cos(kPi * static_cast<float>(i) / static_cast<float>(fadeOut));
  float peak = 0;
  for (float s : w) peak = std::max(peak, std::fabs(s));
  // An entirely silent wave has no peak to scale by and is returned as it is.
  if (peak > 0)
    for (float& s : w) s *= 0.89f / peak;
  return w;
}

// --- the sounds

Wave Ping() {
  // The wave starts empty and the first tone sizes it. The higher partials are quieter and die
  // sooner, so the ring mellows as it fades.
  Wave w;
  AddTone(w, 0, 0.7f, [](float) { return 1760.0f; }, Strike(0.003f, 0.15f));
  AddTone(w, 0, 0.7f, [](float) { return 2640.0f; }, Strike(0.003f, 0.08f, 0.4f));
  AddTone(w, 0, 0.7f, [](float) { return 3520.0f; }, Strike(0.003f, 0.05f, 0.2f));
  return w;
}

Wave Fire() {
  Wave w = Silence(1.6f);
  Noise n(1);
  AddNoise(w, 0, 1.6f, n, Filter::LowPass(900), [](float t) { return 0.5f + 0.2f * std::sin(t * 9); });
  Noise pops(2);
  for (int k = 0; k < 40; ++k) {
    // Starts stay below 1.5 seconds, so a 12 ms pop ends inside the 1.6 second bed and the length
    // does not change.
    const float at = pops.Unit() * 1.5f;
    AddNoise(w, at, 0.012f, pops, Filter::BandPass(1500 + 2500 * pops.Unit(), 2), Strike(0.0005f, 0.003f, 3));
  }
  return w;
}

Wave Quake() {
  Wave w = Silence(2.2f);
  Noise n(3);
  // Rises over 0.3 seconds, holds until 0.8, then decays: at 1.4 seconds it is down to about 0.37.
  auto swell = [](float t) { return std::min(1.0f, t / 0.3f) * std::exp(-std::max(0.0f, t - 0.8f) / 0.6f); };
  // A low-pass at 120 Hz removes most of the noise's energy; the factor 6 makes up for it against
  // the tone.
  AddNoise(w, 0, 2.2f, n, Filter::LowPass(120), [=](float t) { return 6 * swell(t); });
  AddTone(w, 0, 2.2f, [](float t) { return 38 + 6 * std::sin(t * 7); }, [=](float t) { return 0.5f * swell(t); });
  Noise rubble(4);
  for (int k = 0; k < 25; ++k)
    AddNoise(w, 0.2f + rubble.Unit() * 1.4f, 0.05f, rubble, Filter::BandPass(300 + 500 * rubble.Unit(), 3),
             Strike(0.002f, 0.02f, 0.8f));
  return w;
}

Wave Rain() {
  Wave w = Silence(2.5f);
  Noise n(5);
  AddNoise(w, 0, 2.5f, n, Filter::HighPass(2500), [](float) { return 0.12f; });
  Noise drops(6);
  for (int k = 0; k < 160; ++k) {
    // The last possible drop ends at 2.47 seconds, within the 2.5 of the wash.
    const float at = drops.Unit() * 2.45f;
    const float pitch = 2500 + 4000 * drops.Unit();
    AddTone(w, at, 0.02f, [=](float t) { return pitch + 20000 * t; }, Strike(0.0005f, 0.004f, 0.15f + 0.2f * drops.Unit()));
  }
  return w;
}

// Fast trills and whistles rising and falling.
Wave Nightingale() {
  Wave w;
  Noise n(7);
  float at = 0;
  for (int phrase = 0; phrase < 3; ++phrase) {
    const float base = 2200 + 1500 * n.Unit();
    // Four to eight notes, since the truncated product lies between 0 and 4.
    const int notes = 4 + static_cast<int>(n.Unit() * 5);
    for (int k = 0; k < notes; ++k) {
      const float sweep = (n.Unit() - 0.3f) * 2500;
      AddTone(w, at, 0.06f, [=](float t) { return base + sweep * t / 0.06f + 300 * std::sin(t * 400); },
              [](float t) { return std::sin(kPi * t / 0.06f); });
      // Notes last 0.06 seconds but start 0.075 apart, which leaves a 15 ms gap; the phrase loop
      // adds a longer pause.
      at += 0.075f;
    }
    at += 0.12f;
  }
  return w;
}

Wave WaterDrop() {
  Wave w;
  // The quick climb from 700 to 2100 Hz in 50 ms makes the "plip"; after that the pitch holds
  // while the tone decays.
  AddTone(w, 0, 0.3f, [](float t) { return 700 + 1400 * std::min(1.0f, t / 0.05f); }, Strike(0.002f, 0.05f));
  return w;
}

// Syllables of a synthetic voice: a falling pitch through changing vowels.
Wave Speech(std::vector<std::vector<float>> vowels, float pitch) {
  Wave w;
  float at = 0;
  for (size_t k = 0; k < vowels.size(); ++k) {
    // Each syllable starts 6% of the base pitch lower than the one before: from 230 Hz the fourth
    // starts at 188.6. Within a syllable the pitch falls further.
    const float p = pitch * (1 - 0.06f * static_cast<float>(k));
    AddVowel(w, at, 0.16f, [=](float t) { return p * (1 - 0.3f * t); }, vowels[k],
             [](float t) { return std::sin(kPi * t / 0.16f); });
    at += 0.19f;
  }
  return w;
}

Wave Cricket() {
  Wave w = Silence(1.2f);
  // Two chirps of four pulses each; the last ends at 0.765 seconds and the rest of the wave stays
  // silent.
  for (float chirp : {0.05f, 0.6f})
    for (int k = 0; k < 4; ++k)
      AddTone(w, chirp + 0.045f * static_cast<float>(k), 0.03f, [](float) { return 4600.0f; },
              [](float t) { return std::sin(kPi * t / 0.03f); });
  return w;
}

Wave Crunch() {
  Wave w = Silence(0.4f);
  Noise n(9);
  for (int k = 0; k < 14; ++k) {
    // Bursts start about 20 ms apart with up to 10 ms of jitter and last 30 ms, so they overlap
    // into one uneven crackle.
    const float at = 0.02f * static_cast<float>(k) + 0.01f * n.Unit();
    AddNoise(w, at, 0.03f, n, Filter::BandPass(800 + 2500 * n.Unit(), 1.5f), Strike(0.001f, 0.008f, 1 + n.Unit()));
  }
  return w;
}

// A sharp crack, a roar that darkens as it dies, and a low thump under it.
Wave Explosion() {
  Wave w = Silence(1.8f);
  Noise n(10);
  Filter f = Filter::LowPass(6000);
  for (size_t i = 0; i < w.size(); ++i) {
    const float t = TimeOf(i);
    // The cutoff moves with every sample, from 6150 Hz to about 2360 at a quarter of a second, and
    // settles towards 150. AddNoise runs a filter with fixed settings, hence the separate loop.
    f.Retune(6000 * std::exp(-t * 4) + 150, 0.8f, 1);
    w[i] += (t < 0.005f ? t / 0.005f : std::exp(-(t - 0.005f) / 0.45f)) * f.Run(n.Next());
  }
  AddTone(w, 0, 0.8f, [](float t) { return 70 - 30 * t; }, Strike(0.003f, 0.25f, 0.8f));
  return w;
}

Wave Forest() {
  Wave w = Silence(3.0f);
  Noise n(11);
  Filter wind = Filter::BandPass(400, 0.8f);
  for (size_t i = 0; i < w.size(); ++i) {
    const float t = TimeOf(i);
    // Kind 0 keeps this a band-pass. The centre drifts slowly around 350 Hz and replaces the
    // initial 400 before the first sample is run.
    wind.Retune(350 + 200 * std::sin(t * 1.3f), 0.8f, 0);
    w[i] += (0.5f + 0.3f * std::sin(t * 2.1f)) * wind.Run(n.Next());
  }
  for (float at : {0.3f, 0.9f, 1.1f, 2.0f, 2.4f}) {
    const float base = 3000 + 1500 * n.Unit();
    AddTone(w, at, 0.09f, [=](float t) { return base + 8000 * t; }, [](float t) { return 0.12f * std::sin(kPi * t / 0.09f); });
  }
  return w;
}

// "Kee-eeer": a harsh cry falling in pitch, with a rough edge.
Wave HawkCry() {
  Wave w = Silence(1.0f);
  auto level = [](float t) { return std::min(1.0f, t / 0.05f) * std::exp(-std::max(0.0f, t - 0.3f) / 0.25f); };
  AddTone(w, 0, 1.0f, [](float t) { return 2900 - 1100 * t + 60 * std::sin(t * 180); }, level);
  // One octave above the cry and without its flutter, so the two drift slightly against each
  // other.
  AddTone(w, 0, 1.0f, [](float t) { return 2 * (2900 - 1100 * t); }, [=](float t) { return 0.3f * level(t); });
  Noise n(12);
  AddNoise(w, 0, 1.0f, n, Filter::BandPass(2500, 3), [=](float t) { return 1.5f * level(t); });
  return w;
}

Wave Roar() {
  Wave w = Silence(1.6f);
  // A half sine over the full length brings the roar in and out at zero, while the second factor
  // makes it throb about five times a second.
  auto level = [](float t) { return std::sin(kPi * std::min(1.0f, t / 1.6f)) * (0.8f + 0.2f * std::sin(t * 31)); };
  AddVowel(w, 0, 1.6f, [](float t) { return 95 + 40 * std::sin(kPi * t / 1.6f); }, {600, 1000, 2400}, level);
  Noise n(13);
  AddNoise(w, 0, 1.6f, n, Filter::BandPass(500, 1), [=](float t) { return 0.6f * level(t); });
  return w;
}

// A small crowd's disappointed "ohhh": several voices, slightly apart in pitch and timing.
Wave Ohhh() {
  Wave w = Silence(1.3f);
  Noise n(15);
  for (int v = 0; v < 6; ++v) {
    // The latest voice starts just before 0.06 seconds and lasts 1.15, so all of them end within
    // the 1.3 seconds.
    const float pitch = 140 + 90 * n.Unit(), at = 0.06f * n.Unit();
    AddVowel(w, at, 1.15f, [=](float t) { return pitch * (1 - 0.25f * t); }, {450, 800},
             [](float t) { return std::min(1.0f, t / 0.12f) * std::exp(-t / 0.6f); });
  }
  return w;
}

Wave Pigeon() {
  Wave w;
  float at = 0;
  for (float length : {0.22f, 0.35f, 0.25f}) {
    // The length is captured by value because both curves scale to it: pitch and loudness peak
    // halfway through each coo.
    AddTone(w, at, length, [=](float t) { return 420 + 80 * std::sin(kPi * t / length); },
            [=](float t) { return std::sin(kPi * t / length) * (0.7f + 0.3f * std::sin(t * 120)); });
    at += length + 0.06f;
  }
  return w;
}

Wave Sparrow() {
  Wave w;
  Noise n(17);
  float at = 0;
  for (int k = 0; k < 6; ++k) {
    const float high = 4500 + 1500 * n.Unit();
    AddTone(w, at, 0.05f, [=](float t) { return high - 2000 * t / 0.05f; }, [](float t) { return std::sin(kPi * t / 0.05f); });
    at += 0.08f;
  }
  return w;
}

Wave Kick() {
  Wave w;
  // The pitch drops from 160 Hz towards 50 within a few hundredths of a second, which gives the
  // thud; the noise below adds the click of the beater.
  AddTone(w, 0, 0.45f, [](float t) { return 50 + 110 * std::exp(-t * 30); }, Strike(0.001f, 0.12f));
  Noise n(18);
  AddNoise(w, 0, 0.01f, n, Filter::HighPass(1500), Strike(0.0005f, 0.002f, 0.6f));
  return w;
}

Wave Blip() {
  Wave w;
  AddTone(w, 0, 0.06f, [](float) { return 1200.0f; }, [](float t) { return std::sin(kPi * t / 0.06f); }, Square);
  return w;
}

Wave Snare() {
  Wave w = Silence(0.3f);
  Noise n(20);
  AddNoise(w, 0, 0.3f, n, Filter::HighPass(1200), Strike(0.001f, 0.07f));
  AddTone(w, 0, 0.3f, [](float t) { return 200 - 60 * t; }, Strike(0.001f, 0.04f, 0.6f), Triangle);
  return w;
}

// A crowd cheering: many voices on open vowels over a wash of noise, with claps for the second.
Wave Cheer(uint32_t seed, float length, bool claps) {
  Wave w = Silence(length);
  Noise n(seed);
  // The second factor reaches zero at the end of the sound, so it must be given time measured from
  // the start of the whole cheer.
  auto swell = [=](float t) { return std::min(1.0f, t / 0.15f) * std::min(1.0f, (length - t) / 0.4f); };
  AddNoise(w, 0, length, n, Filter::BandPass(1200, 0.7f), [=](float t) { return 0.5f * swell(t); });
  for (int v = 0; v < 10; ++v) {
    const float pitch = 180 + 250 * n.Unit(), at = 0.1f * n.Unit();
    const float rise = 0.2f + 0.3f * n.Unit();
    std::vector<float> formants = n.Unit() < 0.5f ? std::vector<float>{750, 1200} : std::vector<float>{600, 1800};
    // A late voice is shortened by its delay and reads the swell at t + at, so all voices fade
    // together and none runs past the length.
    AddVowel(w, at, length - at, [=](float t) { return pitch * (1 + rise * std::sin(kPi * t / length)); },
             formants, [=](float t) { return 0.5f * swell(t + at); });
  }
  if (claps)
    for (int k = 0; k < 30; ++k)
      AddNoise(w, n.Unit() * (length - 0.1f), 0.02f, n, Filter::BandPass(1800, 1.2f), Strike(0.0005f, 0.006f, 2));
  return w;
}

// A rising arpeggio with a held top note.
Wave Jingle() {
  Wave w = Silence(1.0f);
  const float notes[] = {523.25f, 659.25f, 783.99f, 1046.5f};
  for (int k = 0; k < 4; ++k) {
    // The first three notes last 0.14 seconds at a spacing of 0.12 and so overlap slightly. The
    // top note starts at 0.36 and ends at 0.91, inside the one second.
    const float f = notes[k], length = k == 3 ? 0.55f : 0.14f;
    AddTone(w, 0.12f * static_cast<float>(k), length, [=](float) { return f; }, Strike(0.004f, k == 3 ? 0.25f : 0.1f), Triangle);
    AddTone(w, 0.12f * static_cast<float>(k), length, [=](float) { return 2 * f; }, Strike(0.004f, 0.06f, 0.3f));
  }
  return w;
}

bool WriteWav(const Wave& w, const std::string& path, std::string& error) {
  // The samples go to a temporary name first, so an interrupted or failed write never leaves half
  // a file under the real one.
  const std::string temporary = path + ".part";
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(temporary.c_str(), SFM_WRITE, &info);
  if (!file) {
    // With no handle to ask, a null argument makes libsndfile report why the last open failed.
    error = sf_strerror(nullptr);
    return false;
  }
  const sf_count_t frames = static_cast<sf_count_t>(w.size());
  const bool written = sf_writef_float(file, w.data(), frames) == frames;
  // The close comes first in the condition, so the file is closed even after a short write. It
  // must also precede the rename, since closing completes the header.
  if (sf_close(file) != 0 || !written) {
    std::remove(temporary.c_str());
    error = "cannot write the file";
    return false;
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) error = ec.message();
  return !ec;
}

}  // namespace

bool MakeSounds(const std::string& folder) {
  struct Entry {
    const char* File;
    std::function<Wave()> Make;
  };
  // Formant frequencies in Hz for each vowel, strongest first. The lambdas below copy them.
  const std::vector<float> ah{800, 1200}, ee{300, 2300}, eh{550, 1800}, oh{450, 800}, oo{320, 900};
  const Entry entries[] = {
      {"electronicping.wav", Ping},
      {"fire.wav", Fire},
      {"quake3.wav", Quake},
      {"lightrainloop.wav", Rain},
      {"nightengale.wav", Nightingale},
      {"waterdrop.wav", WaterDrop},
      {"accessdeniedfemale.wav", [=] { return Speech({ah, eh, ee, ah}, 230); }},
      {"shutdowninprocess.wav", [=] { return Speech({ah, oo, ee, oh, eh}, 210); }},
      {"cricket.wav", Cricket},
      {"crunch.wav", Crunch},
      {"explode.wav", Explosion},
      {"forest.wav", Forest},
      {"hawk.wav", HawkCry},
      {"lion.wav", Roar},
      {"ohhh.wav", Ohhh},
      {"pigeon.wav", Pigeon},
      {"sparrow.wav", Sparrow},
      {"707kick.wav", Kick},
      {"bliptick.wav", Blip},
      {"snare1.wav", Snare},
      {"whodaman.wav", [] { return Cheer(21, 1.6f, false); }},
      {"superior.wav", [] { return Cheer(22, 1.2f, true); }},
      {"start.wav", Jingle},
  };
  bool ok = true;
  for (const Entry& e : entries) {
    const std::string path = folder + "/" + e.File;
    std::string error;
    // A failure is reported and remembered, but the remaining sounds are still written.
    if (!WriteWav(Finish(e.Make()), path, error)) {
      std::fprintf(stderr, "make-assets: %s: %s\n", path.c_str(), error.c_str());
      ok = false;
    }
  }
  return ok;
}

}  // namespace makeassets
