// The textures, drawn from tileable noise: every image wraps at its edges, so that the land, the
// walls and the bricks can repeat it without seams.
//
//   noise · image writers (JPEG through libjpeg, 24-bit BMP) · the ten pictures · MakeTextures
#include "AssetMakers.h"

#include <jpeglib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace makeassets {
namespace {

// Draws ten square pictures in memory and saves them under fixed names. MakeTextures walks a table
// of file names and picture functions; each function hands a shader to Draw, which asks it for a
// colour at every pixel centre and stores the answer as bytes. The shaders build their colours
// from Fractal, ValueNoise and Cells, which all take their random values from Lattice, so a
// picture depends on nothing but its constants and seeds and comes out the same on each run. The
// writers fill a ".part" file and rename it only once it is closed, so a failed write does not
// leave half a picture under the final name.
constexpr int kSize = 256;
constexpr float kPi = std::numbers::pi_v<float>;

struct Rgb {
  float R = 0, G = 0, B = 0;
};
// The clamp lets callers pass weights that overshoot, such as noise * 1.2 - 0.1, which runs from
// -0.1 to 1.1: the ends settle on pure a or pure b instead of colours beyond them.
Rgb Mix(Rgb a, Rgb b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t};
}
// Does not clamp, so a factor above 1 may push a channel past 1; Picture::Set cuts that off when
// the pixel is stored.
Rgb Scale(Rgb a, float s) { return {a.R * s, a.G * s, a.B * s}; }

struct Picture {
  int Width = kSize, Height = kSize;
  std::vector<uint8_t> Rgb8;  // rows top first
  // Needs Rgb8 already sized and x, y inside the picture, as there is no bounds check. Channels
  // are clamped before the cast, since a value such as 1.1 * 255 would not fit in a byte; 0.5
  // gives 127.5 and is stored as 128.
  void Set(int x, int y, Rgb c) {
    uint8_t* p = &Rgb8[static_cast<size_t>((y * Width + x) * 3)];
    p[0] = static_cast<uint8_t>(std::lround(std::clamp(c.R, 0.0f, 1.0f) * 255));
    p[1] = static_cast<uint8_t>(std::lround(std::clamp(c.G, 0.0f, 1.0f) * 255));
    p[2] = static_cast<uint8_t>(std::lround(std::clamp(c.B, 0.0f, 1.0f) * 255));
  }
};

// u, v in [0, 1) across the picture.
Picture Draw(const std::function<Rgb(float u, float v)>& shade) {
  Picture p;
  p.Rgb8.resize(static_cast<size_t>(p.Width * p.Height * 3));
  for (int y = 0; y < p.Height; ++y)
    for (int x = 0; x < p.Width; ++x)
      p.Set(x, y, shade((static_cast<float>(x) + 0.5f) / static_cast<float>(p.Width),
                        (static_cast<float>(y) + 0.5f) / static_cast<float>(p.Height)));
  return p;
}

// --- noise: lattice values hashed on a grid that wraps at `period`, so the result tiles

uint32_t Hash(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^
               seed * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}
float Lattice(int x, int y, int period, uint32_t seed) {
  // In C++ the remainder of a negative number is negative, so the period is added before the
  // second remainder: with period 4, -1 becomes 3 and 4 becomes 0. Cells asks for such neighbours
  // beyond the edge.
  x = ((x % period) + period) % period;
  y = ((y % period) + period) % period;
  // Keeps 24 bits because a float holds integers of that size exactly, so the quotient never
  // rounds above 1.
  return static_cast<float>(Hash(x, y, seed) & 0xffffff) / static_cast<float>(0xffffff);
}
// Eases 0 to 1 with zero slope at both ends (0.25 gives 0.156), which hides the creases that plain
// linear blending would show along the lattice lines.
float Smooth(float t) { return t * t * (3 - 2 * t); }

// Blends the four lattice values round the point, first along x, then along y. Adding 1 to u or v
// moves by exactly `period` cells and lands on the same values: in the last column x0 + 1 equals
// `period`, which Lattice folds back to 0.
float ValueNoise(float u, float v, int period, uint32_t seed) {
  const float x = u * static_cast<float>(period), y = v * static_cast<float>(period);
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = Smooth(x - static_cast<float>(x0)), fy = Smooth(y - static_cast<float>(y0));
  const float a = Lattice(x0, y0, period, seed), b = Lattice(x0 + 1, y0, period, seed);
  const float c = Lattice(x0, y0 + 1, period, seed), d = Lattice(x0 + 1, y0 + 1, period, seed);
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Octaves from `period` cells across upwards, each half as strong; result in about [0, 1].
float Fractal(float u, float v, int period, int octaves, uint32_t seed) {
  float sum = 0, weight = 0, amplitude = 1;
  for (int i = 0; i < octaves; ++i) {
    // Doubling keeps the cell count whole, so each octave repeats over the same unit square. The
    // seed moves on as well, otherwise equal grid indices would give equal values in every octave.
    sum += amplitude * ValueNoise(u, v, period << i, seed + static_cast<uint32_t>(i) * 101u);
    weight += amplitude;
    amplitude *= 0.5f;
  }
  return sum / weight;
}

// Distances to the nearest and second nearest of one jittered point per cell (wrapping).
// `tone` is a value in [0, 1) that belongs to the nearest point, the same all over its cell.
void Cells(float u, float v, int period, uint32_t seed, float& nearest, float& second, float* tone = nullptr) {
  const float x = u * static_cast<float>(period), y = v * static_cast<float>(period);
  const int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
  nearest = second = 1e9f;
  for (int j = -1; j <= 1; ++j)
    for (int i = -1; i <= 1; ++i) {
      const int gx = cx + i, gy = cy + j;
      // The position uses the unwrapped cell number while the jitter comes from the wrapped one. A
      // point in cell -1 therefore lies left of the picture with the same offset as its twin in
      // the last cell, and distances agree across the edge.
      const float px = static_cast<float>(gx) + Lattice(gx, gy, period, seed);
      const float py = static_cast<float>(gy) + Lattice(gx, gy, period, seed + 7);
      const float d = std::hypot(px - x, py - y);
      if (d < nearest) {
        // The old nearest must move down to second before it is overwritten. The tone is replaced
        // on each new nearest, so the last one written belongs to the final winner.
        second = nearest;
        nearest = d;
        if (tone) *tone = Lattice(gx, gy, period, seed + 13);
      } else if (d < second) {
        second = d;
      }
    }
}

// --- writers

struct JpegFailure {
  jpeg_error_mgr Manager;
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX] = {};
};

// libjpeg requires that error_exit does not return to it. The message is formatted before the
// jump, while the library's state is still intact, and the jump lands in WriteJpeg, whose frame is
// still live.
[[noreturn]] void JpegErrorExit(j_common_ptr info) {
  auto* failure = reinterpret_cast<JpegFailure*>(info->err);
  info->err->format_message(info, failure->Message);
  std::longjmp(failure->Jump, 1);
}

bool WriteJpeg(const Picture& p, const std::string& path, std::string& error) {
  const std::string temporary = path + ".part";
  FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) {
    error = "cannot create the file";
    return false;
  }
  // Zeroed so that jpeg_destroy_compress finds nothing to free if creating the compressor is what
  // fails.
  jpeg_compress_struct info{};
  JpegFailure failure;
  info.err = jpeg_std_error(&failure.Manager);
  failure.Manager.error_exit = JpegErrorExit;
  // Every libjpeg error from here on comes back to this branch. The jump runs no destructors, so
  // objects that own memory, such as strings or vectors, must not be created between here and
  // jpeg_destroy_compress; `temporary` and `file` are set earlier and not changed later, so they
  // are still valid here.
  if (setjmp(failure.Jump)) {
    jpeg_destroy_compress(&info);
    std::fclose(file);
    std::remove(temporary.c_str());
    error = failure.Message;
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = static_cast<JDIMENSION>(p.Width);
  info.image_height = static_cast<JDIMENSION>(p.Height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // Reads the input colour space, so that must be set first, and it resets the compression
  // parameters, so the quality must come after it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // libjpeg takes non-const rows but only reads them when compressing, hence the cast. It
    // advances next_scanline itself with each row written.
    JSAMPROW row = const_cast<JSAMPROW>(&p.Rgb8[static_cast<size_t>(info.next_scanline) *
                                                 static_cast<size_t>(p.Width) * 3]);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // Closing flushes the last buffered bytes, so a full disk may show only here; the rename has to
  // wait for it.
  if (std::fclose(file) != 0) {
    std::remove(temporary.c_str());
    error = "cannot finish the file";
    return false;
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) error = ec.message();
  return !ec;
}

// Appends the low `bytes` bytes, lowest first, whatever the byte order of the machine: 54 in four
// bytes becomes 54, 0, 0, 0.
void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

bool WriteBmp(const Picture& p, const std::string& path, std::string& error) {
  // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16,
  // while 256 needs 768 and takes no padding.
  const uint32_t stride = (static_cast<uint32_t>(p.Width) * 3 + 3) & ~3u;
  const uint32_t pixels = stride * static_cast<uint32_t>(p.Height);
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  // The 54 bytes are the 14-byte file header plus the 40-byte info header; at 256 x 256 the whole
  // file is 54 + 196608 = 196662 bytes. The fields below must keep their order and widths.
  PutLe(out, 54 + pixels, 4);
  PutLe(out, 0, 4);
  PutLe(out, 54, 4);
  PutLe(out, 40, 4);
  PutLe(out, static_cast<uint32_t>(p.Width), 4);
  PutLe(out, static_cast<uint32_t>(p.Height), 4);  // positive: rows bottom first
  PutLe(out, 1, 2);
  PutLe(out, 24, 2);
  PutLe(out, 0, 4);
  PutLe(out, pixels, 4);
  PutLe(out, 2835, 4);
  PutLe(out, 2835, 4);
  PutLe(out, 0, 4);
  PutLe(out, 0, 4);
  for (int y = p.Height - 1; y >= 0; --y) {
    for (int x = 0; x < p.Width; ++x) {
      const uint8_t* c = &p.Rgb8[static_cast<size_t>((y * p.Width + x) * 3)];
      // BMP stores blue, green, red, the reverse of Rgb8.
      out.push_back(c[2]);
      out.push_back(c[1]);
      out.push_back(c[0]);
    }
    for (uint32_t pad = static_cast<uint32_t>(p.Width) * 3; pad < stride; ++pad) out.push_back(0);
  }
  const std::string temporary = path + ".part";
  FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) {
    error = "cannot create the file";
    return false;
  }
  const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  // The close is tested first so that the file is closed even when the write fell short.
  if (std::fclose(file) != 0 || !written) {
    std::remove(temporary.c_str());
    error = "cannot write the file";
    return false;
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) error = ec.message();
  return !ec;
}

// --- the pictures

Picture Grass() {
  return Draw([](float u, float v) {
    const float broad = Fractal(u, v, 4, 4, 11);
    const float fine = Fractal(u, v, 32, 3, 12);
    // Blades: thin streaks, stretched along v.
    const float blades = ValueNoise(u * 1.0f, v * 0.125f, 128, 13);
    Rgb c = Mix({0.16f, 0.36f, 0.08f}, {0.33f, 0.55f, 0.15f}, broad * 1.2f - 0.1f);
    c = Scale(c, 0.8f + 0.35f * fine);
    // The weight starts at 0 on the threshold and reaches at most 0.66, so light streaks fade in
    // without a hard rim.
    if (blades > 0.78f) c = Mix(c, {0.5f, 0.7f, 0.25f}, (blades - 0.78f) * 3);
    if (blades < 0.12f) c = Scale(c, 0.75f);
    return c;
  });
}

Picture Rock() {
  return Draw([](float u, float v) {
    float nearest, second, stoneTone = 0;
    Cells(u, v, 6, 21, nearest, second, &stoneTone);
    // The two distances are equal on the border between stones, which makes the crack 0 there; a
    // difference of 1/7 of a cell already gives full brightness.
    const float crack = std::clamp((second - nearest) * 7.0f, 0.0f, 1.0f);
    const float grain = Fractal(u, v, 8, 5, 22);
    Rgb c = Mix({0.38f, 0.36f, 0.33f}, {0.62f, 0.6f, 0.56f}, stoneTone * 0.6f + grain * 0.6f - 0.1f);
    return Scale(c, 0.35f + 0.65f * crack);
  });
}

// Six gores from pole to pole with white caps, for a sphere mapped by longitude and latitude.
Picture BeachBall() {
  const std::array<Rgb, 6> gores{{{0.9f, 0.1f, 0.1f}, {1, 1, 1}, {0.1f, 0.35f, 0.9f},
                                  {0.98f, 0.85f, 0.1f}, {0.1f, 0.7f, 0.25f}, {1, 0.5f, 0.05f}}};
  return Draw([gores](float u, float v) {
    // 0 at the equator and 1 at either pole, so the caps cover v below 0.07 and above 0.93.
    const float lat = std::fabs(v - 0.5f) * 2;
    if (lat > 0.86f) return Rgb{0.95f, 0.95f, 0.95f};
    const int gore = std::min(5, static_cast<int>(u * 6));
    return gores[static_cast<size_t>(gore)];
  });
}

// Black pentagons and white hexagons: each point of the sphere takes the colour of the nearest
// face centre of the truncated icosahedron (12 pentagons, 20 hexagons), with dark seams between.
Picture Soccer() {
  const float phi = (1 + std::sqrt(5.0f)) / 2;
  std::vector<std::array<float, 3>> pentagons, hexagons;
  auto add = [](std::vector<std::array<float, 3>>& list, float x, float y, float z) {
    const float l = std::sqrt(x * x + y * y + z * z);
    // Scaled to unit length, so that the dot product in `angle` is the cosine of the angle.
    list.push_back({x / l, y / l, z / l});
  };
  for (float a : {-1.0f, 1.0f})
    for (float b : {-phi, phi}) {
      add(pentagons, 0, a, b);
      add(pentagons, a, b, 0);
      add(pentagons, b, 0, a);
    }
  for (float a : {-1.0f, 1.0f})
    for (float b : {-1.0f, 1.0f})
      for (float c : {-1.0f, 1.0f}) add(hexagons, a, b, c);
  for (float a : {-1.0f, 1.0f})
    for (float b : {-1.0f, 1.0f}) {
      add(hexagons, 0, a / phi, b * phi);
      add(hexagons, a / phi, b * phi, 0);
      add(hexagons, b * phi, 0, a / phi);
    }
  // A pentagon reaches 16.0 degrees from its centre to its edge and a hexagon 21.4, so distances
  // are compared in those units to put the edges where the real ball has them.
  return Draw([=](float u, float v) {
    const float lon = u * 2 * kPi, lat = (0.5f - v) * kPi;
    const float p[3] = {std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)};
    auto angle = [&](const std::array<float, 3>& c) {
      // Rounding can carry the dot product of two unit vectors just past 1, where acos gives NaN.
      return std::acos(std::clamp(p[0] * c[0] + p[1] * c[1] + p[2] * c[2], -1.0f, 1.0f)) * 180 / kPi;
    };
    float pentagon = 1e9f, hexagon = 1e9f, nextHexagon = 1e9f;
    for (const auto& c : pentagons) pentagon = std::min(pentagon, angle(c) / 16.0f);
    for (const auto& c : hexagons) {
      const float d = angle(c) / 21.4f;
      if (d < hexagon) {
        nextHexagon = hexagon;
        hexagon = d;
      } else if (d < nextHexagon) {
        nextHexagon = d;
      }
    }
    const bool black = pentagon < hexagon;
    // How far the runner-up face is behind the winner, 0 on an edge. The seam is gone at a gap of
    // 1/25 = 0.04, which is 0.64 degrees for a pentagon.
    const float gap = black ? hexagon - pentagon : std::min(pentagon, nextHexagon) - hexagon;
    const float seam = std::clamp(gap * 25.0f, 0.0f, 1.0f);
    const Rgb face = black ? Rgb{0.08f, 0.08f, 0.1f} : Rgb{0.96f, 0.96f, 0.94f};
    return Mix({0.3f, 0.3f, 0.3f}, face, 0.2f + 0.8f * seam);
  });
}

Picture Dirt() {
  return Draw([](float u, float v) {
    float nearest, second;
    Cells(u, v, 24, 31, nearest, second);
    const float soil = Fractal(u, v, 4, 5, 32);
    Rgb c = Mix({0.3f, 0.2f, 0.11f}, {0.52f, 0.38f, 0.22f}, soil * 1.3f - 0.15f);
    // Within 0.02 of the point the weight reaches 1, giving the pure pebble colour, and it falls
    // to 0 at the rim.
    if (nearest < 0.22f) c = Mix(c, {0.6f, 0.55f, 0.48f}, (0.22f - nearest) * 5);  // pebbles
    return c;
  });
}

Rgb Water(float u, float v, Rgb deep, Rgb light, uint32_t seed, int period) {
  const float swell = Fractal(u, v, period, 4, seed);
  // Exactly eight waves fit across u and the noise that bends them repeats too, so the phase meets
  // at the edges; a fractional count would break that. The bend shifts a crest by up to 0.15 * 8 =
  // 1.2 waves.
  const float ripple = std::sin((u + 0.15f * Fractal(u, v, 4, 3, seed + 1)) * 2 * kPi * 8);
  Rgb c = Mix(deep, light, swell * 1.2f - 0.1f);
  if (ripple > 0.85f) c = Mix(c, {0.9f, 0.95f, 1}, (ripple - 0.85f) * 2.5f);
  return c;
}

Picture Lake() {
  return Draw([](float u, float v) { return Water(u, v, {0.05f, 0.25f, 0.4f}, {0.2f, 0.5f, 0.6f}, 41, 4); });
}
Picture Pond() {
  // Passes v and u swapped, so the ripples cross the picture along the other axis.
  return Draw([](float u, float v) { return Water(v, u, {0.1f, 0.3f, 0.3f}, {0.35f, 0.6f, 0.55f}, 51, 3); });
}
Picture Sea() {
  return Draw([](float u, float v) { return Water(u, v, {0.02f, 0.12f, 0.35f}, {0.1f, 0.35f, 0.6f}, 61, 6); });
}

Picture Desert() {
  return Draw([](float u, float v) {
    const float warp = Fractal(u, v, 3, 3, 71);
    // Six whole waves along v keep the top and bottom edges in step, and the warp pushes them by
    // up to two waves.
    const float dunes = 0.5f + 0.5f * std::sin((v * 6 + warp * 2.0f) * 2 * kPi);
    const float grain = ValueNoise(u, v, 128, 72);
    Rgb c = Mix({0.76f, 0.6f, 0.36f}, {0.93f, 0.8f, 0.55f}, dunes);
    return Scale(c, 0.9f + 0.15f * grain);
  });
}

// A white-hot disc with a ragged ring of flame fading into black.
Picture SunFire() {
  return Draw([](float u, float v) {
    const float dx = u - 0.5f, dy = v - 0.5f;
    const float r = std::sqrt(dx * dx + dy * dy) * 2;
    const float angle = std::atan2(dy, dx) / (2 * kPi) + 0.5f;
    // atan2 jumps from one end of its range to the other on the left side of the disc, where
    // `angle` goes from 1 to 0. The noise repeats after 1, so the flames join up there.
    const float flame = Fractal(angle, r * 0.5f, 8, 4, 81);
    // Lies between 0.55 and 0.85, always beyond the core's 0.45, so the division by edge - 0.45
    // below cannot meet zero. Past the edge the glow reaches black within 1/6.
    const float edge = 0.55f + 0.3f * flame;
    if (r < 0.45f) return Mix({1, 1, 0.9f}, {1, 0.85f, 0.3f}, r / 0.45f);
    if (r < edge) return Mix({1, 0.75f, 0.15f}, {0.85f, 0.2f, 0.0f}, (r - 0.45f) / (edge - 0.45f));
    return Scale({0.6f, 0.12f, 0.0f}, std::clamp(1 - (r - edge) * 6, 0.0f, 1.0f));
  });
}

}  // namespace

// Creates no folder, so `folder` must exist. A failed picture is reported and the rest are still
// made; the result is false if at least one failed.
bool MakeTextures(const std::string& folder) {
  struct Entry {
    const char* File;
    Picture (*Make)();
  };
  const Entry entries[] = {
      {"grass.jpg", Grass}, {"sunfire.bmp", SunFire}, {"rock.jpg", Rock},  {"beachball.jpg", BeachBall},
      {"soccer.jpg", Soccer}, {"dirt.jpg", Dirt},     {"lake.jpg", Lake},  {"pond.jpg", Pond},
      {"sea.jpg", Sea},       {"desert.jpg", Desert},
  };
  bool ok = true;
  for (const Entry& e : entries) {
    const std::string path = folder + "/" + e.File;
    const std::string name = e.File;
    std::string error;
    const Picture picture = e.Make();
    // The file name's ending chooses the format: everything but a lower-case ".bmp" is written as
    // JPEG.
    const bool written = name.ends_with(".bmp") ? WriteBmp(picture, path, error)
                                                : WriteJpeg(picture, path, error);
    if (!written) {
      std::fprintf(stderr, "make-assets: %s: %s\n", path.c_str(), error.c_str());
      ok = false;
    }
  }
  return ok;
}

}  // namespace makeassets
