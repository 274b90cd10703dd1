// The models, one function each, in the model frame of MeshBuilder.h (X forward, Y left, Z up).
// Sizes are chosen so that, after each template's scale, a thing looks about as big as its box in
// the world: the bot stands two units tall (it is drawn centred one unit above its feet), animals
// are a fraction of a unit, a grown tree several units.
//
//   bot · apple · tree · dynamite · birds (four wing-beat frames, sitting, dead) · crab · hawk ·
//   grazer · tyrannosaur · weapon · MakeModels
#include "AssetMakers.h"
#include "MeshBuilder.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>

namespace makeassets {
namespace {

constexpr Colour kSteel{0.6f, 0.62f, 0.7f};
constexpr Colour kDark{0.15f, 0.15f, 0.18f};
constexpr Colour kGlow{0.3f, 0.9f, 1.0f};

// Tall and broad in the shoulders, with feet and a visor that point forward and a jet pack on the
// back, so that its heading reads from any side. 2.67 high before the template's 0.75.
Model Bot() {
  Model m;
  m.Use("body", kSteel);
  for (float side : {-1.0f, 1.0f}) {
    // Jointed legs, finely made: their many corners keep the middle of all corners at the middle
    // of the height, where the bot is centred.
    m.Tube({0, side * 0.27f, 0.14f}, {0, side * 0.27f, 0.56f}, 0.13f, 0.14f, 8);     // shin
    m.Ellipsoid({0.02f, side * 0.27f, 0.58f}, {0.15f, 0.15f, 0.12f}, 8, 5);          // knee
    m.Tube({0, side * 0.27f, 0.6f}, {0, side * 0.27f, 1.02f}, 0.14f, 0.16f, 8);      // thigh
    m.Box({0.12f, side * 0.27f, 0.07f}, {0.26f, 0.15f, 0.07f});          // foot, toes forward
    m.Tube({0.02f, side * 0.66f, 1.98f}, {0.12f, side * 0.7f, 1.25f}, 0.12f, 0.1f);  // arm
    m.Ellipsoid({0.14f, side * 0.7f, 1.16f}, {0.12f, 0.1f, 0.12f}, 8, 5);            // hand
    m.Ellipsoid({0, side * 0.6f, 2.0f}, {0.16f, 0.16f, 0.14f}, 8, 5);                // shoulder
  }
  m.Box({0, 0, 1.1f}, {0.22f, 0.42f, 0.1f});     // hips
  m.Tube({0, 0, 1.18f}, {0, 0, 2.08f}, 0.4f, 0.52f, 10);  // torso, wider at the chest
  m.Tube({0, 0, 2.06f}, {0, 0, 2.18f}, 0.12f, 0.12f);     // neck
  m.Box({0, 0, 2.36f}, {0.26f, 0.28f, 0.2f});    // head
  m.Tube({0, 0, 2.56f}, {0, 0, 2.62f}, 0.015f, 0.015f, 4);
  m.Ellipsoid({0, 0, 2.63f}, {0.04f, 0.04f, 0.04f}, 6, 4);  // antenna tip
  m.Use("visor", kGlow);
  m.Box({0.27f, 0, 2.4f}, {0.04f, 0.22f, 0.06f});
  m.Box({0.41f, 0, 1.72f}, {0.04f, 0.22f, 0.14f});  // chest lamp
  m.Use("pack", kDark);
  m.Box({-0.5f, 0, 1.62f}, {0.14f, 0.3f, 0.34f});
  for (float side : {-1.0f, 1.0f})
    m.Tube({-0.55f, side * 0.18f, 1.3f}, {-0.55f, side * 0.18f, 1.18f}, 0.08f, 0.11f, 6);  // nozzles
  return m;
}

// Radius 0.8 before the template's 0.1 and the health scaling: a fresh apple is about its box.
Model Apple() {
  Model m;
  m.Use("apple", {0.85f, 0.1f, 0.08f});
  m.Ellipsoid({0, 0, 0}, {0.8f, 0.8f, 0.72f}, 12, 8);
  m.Use("stem", {0.35f, 0.22f, 0.1f});
  m.Tube({0, 0, 0.6f}, {0.06f, 0, 0.98f}, 0.06f, 0.04f, 5);
  m.Use("leaf", {0.2f, 0.6f, 0.15f});
  m.Plate({{0.06f, 0, 0.9f}, {0.3f, -0.12f, 1.0f}, {0.5f, 0, 1.08f}, {0.3f, 0.12f, 1.02f}}, 0.03f);
  return m;
}

// One unit tall: the trunk to 0.45, the crown around 0.7, where a tree of that growth drops apples.
Model Tree() {
  Model m;
  m.Use("trunk", {0.4f, 0.26f, 0.12f});
  m.Tube({0, 0, -0.02f}, {0, 0, 0.52f}, 0.075f, 0.045f, 7);
  m.Tube({0, 0, 0.36f}, {0.14f, 0.06f, 0.56f}, 0.03f, 0.02f, 5);
  m.Tube({0, 0, 0.32f}, {-0.12f, -0.08f, 0.52f}, 0.03f, 0.02f, 5);
  m.Use("crown", {0.15f, 0.55f, 0.12f});
  m.Ellipsoid({0, 0, 0.7f}, {0.3f, 0.3f, 0.24f}, 9, 6);
  m.Ellipsoid({0.16f, 0.08f, 0.6f}, {0.18f, 0.17f, 0.15f}, 8, 5);
  m.Ellipsoid({-0.13f, -0.12f, 0.63f}, {0.19f, 0.18f, 0.15f}, 8, 5);
  m.Ellipsoid({-0.04f, 0.14f, 0.84f}, {0.17f, 0.16f, 0.13f}, 8, 5);
  return m;
}

// Three sticks taped together, lying along X and centred on the origin, with a fuse at the front.
// The bundle is 2.4 across, so that a bomb (drawn at a quarter of that, 0.3 above its feet) lies on
// the ground.
Model Dynamite() {
  Model m;
  m.Place(Transform::Uniform(1.2f / 0.95f));
  m.Use("sticks", {0.8f, 0.12f, 0.1f});
  const float r = 0.42f;
  for (Vec3 c : {Vec3{0, -r, -0.24f}, Vec3{0, r, -0.24f}, Vec3{0, 0, 0.48f}})
    m.Tube({-1.1f, c.Y, c.Z}, {1.1f, c.Y, c.Z}, r, r, 10);
  m.Use("tape", {0.2f, 0.2f, 0.2f});
  for (float x : {-0.55f, 0.55f}) {
    m.Tube({x - 0.08f, 0, 0}, {x + 0.08f, 0, 0}, 0.95f, 0.95f, 10);
  }
  m.Use("fuse", {0.9f, 0.85f, 0.6f});
  m.Tube({1.1f, 0, 0.48f}, {1.45f, 0, 0.62f}, 0.05f, 0.05f, 5);
  m.Tube({1.45f, 0, 0.62f}, {1.6f, 0, 0.9f}, 0.05f, 0.04f, 5);
  return m;
}

// Birds: 0.6 long and about a metre across the wings before the template's scale of about 0.5.
enum class BirdPose { Flap, Sit, Dead };

void BirdBody(Model& m) {
  m.Use("body", {0.3f, 0.55f, 0.8f});
  m.Ellipsoid({0, 0, 0.15f}, {0.22f, 0.1f, 0.09f}, 10, 6);
  m.Ellipsoid({0.2f, 0, 0.24f}, {0.08f, 0.07f, 0.07f}, 8, 5);  // head
  m.Plate({{-0.18f, 0, 0.16f}, {-0.4f, -0.1f, 0.17f}, {-0.42f, 0, 0.175f}, {-0.4f, 0.1f, 0.17f}},
          0.02f);  // tail fan
  m.Use("beak", {0.95f, 0.7f, 0.1f});
  m.Tube({0.26f, 0, 0.235f}, {0.36f, 0, 0.22f}, 0.025f, 0.0f, 5);
}

// A wing from the shoulder outwards, raised by `lift` degrees (negative is down), its tip bent by
// a further `bend`.
void BirdWing(Model& m, float side, float lift, float bend) {
  m.Use("wings", {0.25f, 0.45f, 0.75f});
  const float pi = std::numbers::pi_v<float>;
  const float a = lift * pi / 180.0f, b = (lift + bend) * pi / 180.0f;
  const Vec3 root{0.02f, side * 0.07f, 0.19f};
  const Vec3 elbow = root + Vec3{-0.02f, side * 0.24f * std::cos(a), 0.24f * std::sin(a)};
  const Vec3 tip = elbow + Vec3{-0.1f, side * 0.24f * std::cos(b), 0.24f * std::sin(b)};
  std::vector<Vec3> inner{root + Vec3{0.08f, 0, 0}, elbow + Vec3{0.06f, 0, 0}, elbow + Vec3{-0.1f, 0, 0},
                          root + Vec3{-0.12f, 0, 0}};
  std::vector<Vec3> outer{elbow + Vec3{0.06f, 0, 0}, tip, elbow + Vec3{-0.1f, 0, 0}};
  m.Plate(inner, 0.015f);
  m.Plate(outer, 0.015f);
}

void BirdLegs(Model& m) {
  m.Use("legs", {0.95f, 0.7f, 0.1f});
  for (float side : {-1.0f, 1.0f}) {
    m.Tube({0.02f, side * 0.04f, 0.1f}, {0.03f, side * 0.045f, 0.0f}, 0.012f, 0.01f, 4);
    m.Tube({0.0f, side * 0.045f, 0.005f}, {0.08f, side * 0.045f, 0.005f}, 0.01f, 0.008f, 4);
  }
}

Model Bird(BirdPose pose, float lift, float bend) {
  Model m;
  if (pose == BirdPose::Dead) {
    // On its back, wings spread flat on the ground and the feet in the air.
    m.Place(Transform::Translate({0, 0, 0.3f}) * Transform::RotateX(180));
  }
  BirdBody(m);
  if (pose == BirdPose::Sit) {
    m.Use("wings", {0.25f, 0.45f, 0.75f});
    for (float side : {-1.0f, 1.0f})
      m.Box({-0.06f, side * 0.095f, 0.17f}, {0.16f, 0.015f, 0.05f});
    BirdLegs(m);
  } else {
    BirdWing(m, 1, lift, bend);
    BirdWing(m, -1, lift, bend);
    if (pose == BirdPose::Dead) BirdLegs(m);
  }
  return m;
}

// Broader than long, claws held forward, eyes on stalks at the front, four legs a side.
Model Crab() {
  Model m;
  m.Use("shell", {0.85f, 0.35f, 0.15f});
  m.Ellipsoid({0, 0, 0.13f}, {0.17f, 0.24f, 0.08f}, 10, 6);
  for (float side : {-1.0f, 1.0f}) {
    m.Use("claws", {0.9f, 0.4f, 0.2f});
    m.Tube({0.1f, side * 0.18f, 0.12f}, {0.22f, side * 0.26f, 0.14f}, 0.03f, 0.025f, 5);
    m.Tube({0.22f, side * 0.26f, 0.14f}, {0.3f, side * 0.17f, 0.15f}, 0.025f, 0.025f, 5);
    m.Ellipsoid({0.34f, side * 0.15f, 0.15f}, {0.07f, 0.045f, 0.04f}, 7, 4);
    m.Tube({0.38f, side * 0.13f, 0.16f}, {0.47f, side * 0.11f, 0.17f}, 0.02f, 0.0f, 4);
    m.Tube({0.38f, side * 0.17f, 0.14f}, {0.45f, side * 0.17f, 0.12f}, 0.018f, 0.0f, 4);
    m.Use("legs", {0.8f, 0.3f, 0.12f});
    for (int k = 0; k < 4; ++k) {
      const float x = 0.07f - 0.06f * static_cast<float>(k);
      const Vec3 hip{x, side * 0.2f, 0.12f}, knee{x - 0.02f, side * 0.33f, 0.16f},
          foot{x - 0.04f, side * 0.4f, 0.0f};
      m.Tube(hip, knee, 0.018f, 0.015f, 4);
      m.Tube(knee, foot, 0.015f, 0.006f, 4);
    }
    m.Use("eyes", {0.1f, 0.1f, 0.1f});
    m.Tube({0.13f, side * 0.05f, 0.18f}, {0.17f, side * 0.06f, 0.26f}, 0.012f, 0.012f, 4);
    m.Ellipsoid({0.17f, side * 0.06f, 0.27f}, {0.022f, 0.022f, 0.022f}, 5, 4);
  }
  return m;
}

// A bird of prey gliding: long broad wings with spread tips, a hooked beak and a square tail.
Model Hawk() {
  Model m;
  m.Use("body", {0.45f, 0.3f, 0.15f});
  m.Ellipsoid({0, 0, 0.22f}, {0.3f, 0.11f, 0.1f}, 10, 6);
  m.Ellipsoid({0.3f, 0, 0.29f}, {0.09f, 0.08f, 0.08f}, 8, 5);
  m.Plate({{-0.25f, 0.05f, 0.22f}, {-0.25f, -0.05f, 0.22f}, {-0.52f, -0.12f, 0.23f},
           {-0.52f, 0.12f, 0.23f}},
          0.02f);
  m.Use("beak", {0.9f, 0.8f, 0.2f});
  m.Tube({0.37f, 0, 0.3f}, {0.45f, 0, 0.27f}, 0.03f, 0.012f, 5);
  m.Tube({0.45f, 0, 0.27f}, {0.46f, 0, 0.22f}, 0.012f, 0.0f, 4);
  m.Use("wings", {0.4f, 0.27f, 0.12f});
  for (float side : {1.0f, -1.0f}) {
    std::vector<Vec3> wing{{0.12f, side * 0.08f, 0.25f}, {0.08f, side * 0.45f, 0.3f},
                           {0.02f, side * 0.82f, 0.36f}, {-0.12f, side * 0.86f, 0.36f},
                           {-0.16f, side * 0.45f, 0.3f}, {-0.16f, side * 0.08f, 0.25f}};
    m.Plate(wing, 0.02f);
  }
  m.Use("legs", {0.9f, 0.8f, 0.2f});
  for (float side : {-1.0f, 1.0f})
    m.Tube({0.02f, side * 0.05f, 0.14f}, {-0.06f, side * 0.05f, 0.06f}, 0.02f, 0.012f, 4);
  return m;
}

// A four-legged browser with a long neck, horns and a short tail: 0.85 long, 0.7 to its horns.
Model Grazer() {
  Model m;
  m.Use("body", {0.55f, 0.42f, 0.25f});
  m.Ellipsoid({0, 0, 0.38f}, {0.3f, 0.14f, 0.13f}, 10, 6);
  for (float x : {0.19f, -0.19f})
    for (float side : {-1.0f, 1.0f}) {
      m.Tube({x, side * 0.08f, 0.34f}, {x + 0.01f, side * 0.08f, 0.17f}, 0.04f, 0.03f, 6);
      m.Tube({x + 0.01f, side * 0.08f, 0.17f}, {x, side * 0.08f, 0.0f}, 0.03f, 0.022f, 6);
    }
  m.Tube({0.22f, 0, 0.42f}, {0.36f, 0, 0.58f}, 0.07f, 0.05f, 7);        // neck
  m.Ellipsoid({0.4f, 0, 0.6f}, {0.08f, 0.06f, 0.06f}, 8, 5);            // head
  m.Tube({0.44f, 0, 0.59f}, {0.52f, 0, 0.55f}, 0.045f, 0.035f, 6);      // muzzle
  m.Tube({-0.28f, 0, 0.42f}, {-0.36f, 0, 0.28f}, 0.02f, 0.01f, 4);      // tail
  m.Use("horns", {0.9f, 0.85f, 0.7f});
  for (float side : {-1.0f, 1.0f}) {
    m.Tube({0.38f, side * 0.035f, 0.65f}, {0.33f, side * 0.06f, 0.76f}, 0.015f, 0.0f, 4);
    m.Tube({0.37f, side * 0.05f, 0.63f}, {0.35f, side * 0.11f, 0.66f}, 0.012f, 0.004f, 4);  // ear
  }
  return m;
}

// Upright on two big legs, a heavy head forward, tiny arms, the tail held out behind.
Model Tyrannosaur() {
  Model m;
  m.Use("body", {0.25f, 0.4f, 0.2f});
  m.Ellipsoid({0, 0, 0.55f}, {0.28f, 0.15f, 0.17f}, 10, 6);
  for (float side : {-1.0f, 1.0f}) {
    m.Tube({0, side * 0.12f, 0.52f}, {0.06f, side * 0.13f, 0.3f}, 0.08f, 0.055f, 7);   // thigh
    m.Tube({0.06f, side * 0.13f, 0.3f}, {-0.02f, side * 0.13f, 0.05f}, 0.05f, 0.035f, 6);
    m.Box({0.06f, side * 0.13f, 0.025f}, {0.1f, 0.05f, 0.025f});                      // foot
    m.Tube({0.22f, side * 0.1f, 0.55f}, {0.3f, side * 0.12f, 0.48f}, 0.02f, 0.014f, 4);  // arm
  }
  m.Tube({-0.22f, 0, 0.58f}, {-0.75f, 0, 0.42f}, 0.12f, 0.01f, 8);      // tail
  m.Tube({0.2f, 0, 0.62f}, {0.34f, 0, 0.78f}, 0.11f, 0.08f, 8);         // neck
  m.Box({0.44f, 0, 0.82f}, {0.14f, 0.08f, 0.08f});                      // skull
  m.Box({0.46f, 0, 0.71f}, {0.12f, 0.065f, 0.035f});                    // jaw, a little open
  m.Use("teeth", {0.95f, 0.95f, 0.9f});
  for (float side : {-1.0f, 1.0f})
    for (int k = 0; k < 3; ++k) {
      const float x = 0.5f + 0.035f * static_cast<float>(k);
      m.Tube({x, side * 0.06f, 0.745f}, {x, side * 0.06f, 0.715f}, 0.01f, 0.0f, 3);
    }
  m.Use("eyes", {0.9f, 0.8f, 0.1f});
  for (float side : {-1.0f, 1.0f}) m.Ellipsoid({0.42f, side * 0.08f, 0.86f}, {0.02f, 0.01f, 0.02f}, 5, 4);
  return m;
}

// A pistol lying on its side, as a gun put down lies: its profile (slide and barrel forward along
// X, the grip slanting back, the trigger in its guard, hammer and sights) faces up, so that it
// reads as a gun from above and from the camera behind a bot. Drawn upright in its own frame
// (forward X, up Z, Y across its thickness), then laid on its right side with its middle over the
// origin and its lower side on the ground. 1.9 long, 0.4 thick (0.32 high at the template's
// scale of 0.8).
Model Weapon() {
  Model m;
  m.Use("body", {0.3f, 0.3f, 0.35f});
  const Transform lay = Transform::Translate({-0.24f, 0.15f, 0.2f}) * Transform::RotateX(90);
  auto box = [&](Vec3 centre, Vec3 half, float tilt = 0) {
    m.Place(lay * Transform::Translate(centre) * Transform::RotateY(tilt));
    m.Box({0, 0, 0}, half);
  };
  auto tube = [&](Vec3 a, Vec3 b, float ra, float rb, int sides) {
    m.Place(lay);
    m.Tube(a, b, ra, rb, sides);
  };
  box({0.12f, 0, 0.47f}, {0.62f, 0.2f, 0.11f});             // slide
  box({-0.47f, 0, 0.5f}, {0.04f, 0.17f, 0.07f}, 10);         // the slide's back, with its grooves
  box({0.2f, 0, 0.3f}, {0.48f, 0.17f, 0.07f});               // frame under the slide
  tube({0.7f, 0, 0.47f}, {1.02f, 0, 0.47f}, 0.1f, 0.1f, 10);  // barrel
  tube({0.98f, 0, 0.47f}, {1.1f, 0, 0.47f}, 0.12f, 0.11f, 10);  // muzzle
  box({0.66f, 0, 0.6f}, {0.04f, 0.03f, 0.04f});              // front sight
  box({-0.38f, 0, 0.6f}, {0.05f, 0.14f, 0.04f});             // rear sight
  box({-0.56f, 0, 0.56f}, {0.06f, 0.07f, 0.05f}, -35);       // hammer, cocked back
  box({-0.38f, 0, 0.0f}, {0.15f, 0.17f, 0.34f}, 18);        // grip, slanting back
  box({-0.5f, 0, -0.33f}, {0.17f, 0.19f, 0.04f}, 18);        // the magazine's base under it
  box({-0.03f, 0, 0.07f}, {0.17f, 0.06f, 0.025f});           // trigger guard: its bottom
  box({0.15f, 0, 0.16f}, {0.025f, 0.06f, 0.1f}, 20);         // and its front
  box({-0.03f, 0, 0.18f}, {0.02f, 0.04f, 0.07f}, -15);       // trigger
  m.ResetPlace();
  return m;
}

}  // namespace

bool MakeModels(const std::string& folder) {
  struct Entry {
    const char* File;
    std::function<Model()> Make;
  };
  // The beat runs frame 1 (wings high) through 4 (wings low); frame 2 is the glide a bird starts in.
  const Entry entries[] = {
      {"spirit.3ds", Bot},
      {"fruit.3ds", Apple},
      {"newtree.3ds", Tree},
      {"dynamite.3ds", Dynamite},
      {"bird-1.3ds", [] { return Bird(BirdPose::Flap, 55, 15); }},
      {"bird-2.3ds", [] { return Bird(BirdPose::Flap, 18, 6); }},
      {"bird-3.3ds", [] { return Bird(BirdPose::Flap, -12, -10); }},
      {"bird-4.3ds", [] { return Bird(BirdPose::Flap, -45, -15); }},
      {"bird-sit.3ds", [] { return Bird(BirdPose::Sit, 0, 0); }},
      {"birddead.3ds", [] { return Bird(BirdPose::Dead, 0, 0); }},
      {"crab.3ds", Crab},
      {"hawk.3ds", Hawk},
      {"grazer.3ds", Grazer},
      {"tyranno.3ds", Tyrannosaur},
      {"weapon.3ds", Weapon},
  };
  bool ok = true;
  for (const Entry& e : entries) {
    std::string error;
    const std::string path = folder + "/" + e.File;
    if (!Write3ds(e.Make(), path, error)) {
      std::fprintf(stderr, "make-assets: %s: %s\n", path.c_str(), error.c_str());
      ok = false;
    }
  }
  return ok;
}

}  // namespace makeassets
