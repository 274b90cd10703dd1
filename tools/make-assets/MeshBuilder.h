// A small kit for low-poly models: parts made of boxes, ellipsoids and tapered tubes, each part one
// colour, written as a 3DS file.
//
// Model frame (the 3DS file's own): X forward, Y to the model's left, Z up; one unit of the file is
// one world unit before the template's scale. Feet stand at Z = 0 unless a model says otherwise.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace makeassets {

struct Vec3 {
  float X = 0, Y = 0, Z = 0;
};
Vec3 operator+(Vec3 a, Vec3 b);
Vec3 operator-(Vec3 a, Vec3 b);
Vec3 operator*(Vec3 a, float s);
Vec3 Cross(Vec3 a, Vec3 b);
float Dot(Vec3 a, Vec3 b);
float Length(Vec3 a);
Vec3 Normalized(Vec3 a);

/// A rigid map applied to new geometry: rotation rows and a translation. Value type.
struct Transform {
  std::array<float, 9> R{1, 0, 0, 0, 1, 0, 0, 0, 1};
  Vec3 T;
  Vec3 Apply(Vec3 p) const;
  static Transform Translate(Vec3 t);
  static Transform Uniform(float factor);
  static Transform RotateX(float degrees);
  static Transform RotateY(float degrees);
  static Transform RotateZ(float degrees);
  /// this after other: (a * b).Apply(p) == a.Apply(b.Apply(p)).
  Transform operator*(const Transform& other) const;
};

struct Colour {
  float R = 1, G = 1, B = 1;
};

/// One single-coloured piece of a model. Triangles wind counter-clockwise seen from outside.
struct Part {
  std::string Name;
  Colour Diffuse;
  std::vector<Vec3> Vertices;
  std::vector<std::array<unsigned, 3>> Triangles;
};

/// A model under construction. Shapes go into the part named last by Use(); the current transform
/// (set by Place) moves every shape added after it.
class Model {
 public:
  /// Starts (or returns to) the part of that name; a new part takes the colour given.
  void Use(const std::string& name, Colour diffuse);
  void Place(const Transform& t) { Current = t; }
  void ResetPlace() { Current = Transform(); }

  void Box(Vec3 centre, Vec3 half);
  /// An ellipsoid of `slices` around Z and `stacks` from pole to pole.
  void Ellipsoid(Vec3 centre, Vec3 radii, int slices = 10, int stacks = 6);
  /// A tube from a to b with end radii ra and rb (rb 0 makes a cone), closed at both ends.
  void Tube(Vec3 a, Vec3 b, float ra, float rb, int sides = 8);
  /// A flat, slightly thick plate through the given outline (convex, counter-clockwise seen from +normal).
  void Plate(const std::vector<Vec3>& outline, float thickness);
  void Triangle(Vec3 a, Vec3 b, Vec3 c);

  const std::vector<Part>& Parts() const { return PartList; }

  /// Lowest and highest corner of all vertices.
  void Bounds(Vec3& low, Vec3& high) const;

 private:
  Part& Active();
  unsigned AddVertex(Vec3 p);
  void AddTriangle(unsigned a, unsigned b, unsigned c);

  std::vector<Part> PartList;
  size_t ActivePart = 0;
  Transform Current;
};

/// Writes the model as a 3DS file through a temporary beside it; false with a reason on failure.
bool Write3ds(const Model& model, const std::string& path, std::string& error);

}  // namespace makeassets
