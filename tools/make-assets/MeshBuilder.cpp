/*
 * Turns simple solids into triangle lists grouped by colour and exports them through Assimp. The
 * shape methods work out corners in local coordinates and hand them to AddVertex, which applies
 * the current transform and returns an index counted from zero within the active part. They
 * therefore depend on state set beforehand: Use picks the part and Place the transform, and both
 * stay in force until changed. Write3ds finally maps each part to one mesh with its own material,
 * all hung on a single root node.
 */
#include "MeshBuilder.h"

#include <assimp/Exporter.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>

namespace makeassets {

Vec3 operator+(Vec3 a, Vec3 b) { return {a.X + b.X, a.Y + b.Y, a.Z + b.Z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
Vec3 operator*(Vec3 a, float s) { return {a.X * s, a.Y * s, a.Z * s}; }
Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}
float Dot(Vec3 a, Vec3 b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }
float Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
// A zero vector comes back unchanged instead of as NaNs. Tube with equal ends and Plate with its
// first three points in line both reach this case and collapse flat.
Vec3 Normalized(Vec3 a) {
  const float l = Length(a);
  return l > 0 ? a * (1.0f / l) : a;
}

Vec3 Transform::Apply(Vec3 p) const {
  return {R[0] * p.X + R[1] * p.Y + R[2] * p.Z + T.X, R[3] * p.X + R[4] * p.Y + R[5] * p.Z + T.Y,
          R[6] * p.X + R[7] * p.Y + R[8] * p.Z + T.Z};
}

Transform Transform::Translate(Vec3 t) {
  Transform r;
  r.T = t;
  return r;
}

namespace {
float Rad(float degrees) { return degrees * std::numbers::pi_v<float> / 180.0f; }
}  // namespace

// Scales about the origin, so positions grow along with sizes. With 1.2 / 0.95 a tube of radius
// 0.95 around the X axis gets radius 1.2.
Transform Transform::Uniform(float factor) {
  Transform r;
  r.R = {factor, 0, 0, 0, factor, 0, 0, 0, factor};
  return r;
}

// Positive angles follow the right-hand rule: 90 degrees takes +Y to +Z here, +Z to +X in RotateY
// and +X to +Y in RotateZ.
Transform Transform::RotateX(float degrees) {
  const float c = std::cos(Rad(degrees)), s = std::sin(Rad(degrees));
  Transform r;
  r.R = {1, 0, 0, 0, c, -s, 0, s, c};
  return r;
}
Transform Transform::RotateY(float degrees) {
  const float c = std::cos(Rad(degrees)), s = std::sin(Rad(degrees));
  Transform r;
  r.R = {c, 0, s, 0, 1, 0, -s, 0, c};
  return r;
}
Transform Transform::RotateZ(float degrees) {
  const float c = std::cos(Rad(degrees)), s = std::sin(Rad(degrees));
  Transform r;
  r.R = {c, -s, 0, s, c, 0, 0, 0, 1};
  return r;
}

Transform Transform::operator*(const Transform& o) const {
  Transform r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      r.R[i * 3 + j] = R[i * 3] * o.R[j] + R[i * 3 + 1] * o.R[3 + j] + R[i * 3 + 2] * o.R[6 + j];
  // The other translation goes through this whole map, since it happens first. Translate({0, 0,
  // 0.3}) * RotateX(180) sends z = 0.1 to -0.1 and then to 0.2.
  r.T = Apply(o.T);
  return r;
}

// Parts are matched by exact name, and a part found again keeps its first colour; the one passed
// is ignored. A loop over left and right sides can so call this on every pass and still end with
// one part per name.
void Model::Use(const std::string& name, Colour diffuse) {
  for (size_t i = 0; i < PartList.size(); ++i)
    if (PartList[i].Name == name) {
      ActivePart = i;
      return;
    }
  PartList.push_back(Part{name, diffuse, {}, {}});
  ActivePart = PartList.size() - 1;
}

// A shape added before any Use goes into a white part called "body". The reference points into
// PartList, so it holds only until Use adds another part.
Part& Model::Active() {
  if (PartList.empty()) Use("body", Colour{});
  return PartList[ActivePart];
}

// The index is valid only for the part active now, so a shape must not switch parts between adding
// its corners and its triangles.
unsigned Model::AddVertex(Vec3 p) {
  Part& part = Active();
  part.Vertices.push_back(Current.Apply(p));
  return static_cast<unsigned>(part.Vertices.size() - 1);
}

void Model::AddTriangle(unsigned a, unsigned b, unsigned c) { Active().Triangles.push_back({a, b, c}); }

void Model::Triangle(Vec3 a, Vec3 b, Vec3 c) {
  const unsigned ia = AddVertex(a), ib = AddVertex(b), ic = AddVertex(c);
  AddTriangle(ia, ib, ic);
}

void Model::Box(Vec3 c, Vec3 h) {
  // Each face has its own corners so that the faces stay flat when normals are made per vertex.
  auto quad = [&](Vec3 a, Vec3 b, Vec3 cc, Vec3 d) {
    const unsigned i0 = AddVertex(a), i1 = AddVertex(b), i2 = AddVertex(cc), i3 = AddVertex(d);
    AddTriangle(i0, i1, i2);
    AddTriangle(i0, i2, i3);
  };
  const float x0 = c.X - h.X, x1 = c.X + h.X, y0 = c.Y - h.Y, y1 = c.Y + h.Y, z0 = c.Z - h.Z,
              z1 = c.Z + h.Z;
  quad({x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1});  // +X
  quad({x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1});  // -X
  quad({x1, y1, z0}, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1});  // +Y
  quad({x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1});  // -Y
  quad({x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1});  // +Z
  quad({x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, {x0, y0, z0});  // -Z
}

// Needs at least 2 stacks, because the pole fans read the first and last ring. The defaults of 10
// slices and 6 stacks give 5 rings, 52 vertices and 100 triangles.
void Model::Ellipsoid(Vec3 c, Vec3 r, int slices, int stacks) {
  const float pi = std::numbers::pi_v<float>;
  const unsigned bottom = AddVertex({c.X, c.Y, c.Z - r.Z});
  std::vector<unsigned> ring;
  for (int i = 1; i < stacks; ++i) {
    const float lat = -pi / 2 + pi * static_cast<float>(i) / static_cast<float>(stacks);
    for (int j = 0; j < slices; ++j) {
      const float lon = 2 * pi * static_cast<float>(j) / static_cast<float>(slices);
      ring.push_back(AddVertex({c.X + r.X * std::cos(lat) * std::cos(lon),
                                c.Y + r.Y * std::cos(lat) * std::sin(lon), c.Z + r.Z * std::sin(lat)}));
    }
  }
  const unsigned top = AddVertex({c.X, c.Y, c.Z + r.Z});
  // The modulo joins the last slice to the first, so callers may pass j + 1 without a check.
  auto at = [&](int i, int j) { return ring[static_cast<size_t>(i * slices + (j % slices))]; };
  // Rings run counter-clockwise seen from above, so the lower fan takes them backwards to face
  // down, while the top fan keeps their order.
  for (int j = 0; j < slices; ++j) AddTriangle(bottom, at(0, j + 1), at(0, j));
  for (int i = 0; i + 1 < stacks - 1; ++i)
    for (int j = 0; j < slices; ++j) {
      AddTriangle(at(i, j), at(i, j + 1), at(i + 1, j + 1));
      AddTriangle(at(i, j), at(i + 1, j + 1), at(i + 1, j));
    }
  for (int j = 0; j < slices; ++j) AddTriangle(top, at(stacks - 2, j), at(stacks - 2, j + 1));
}

void Model::Tube(Vec3 a, Vec3 b, float ra, float rb, int sides) {
  const Vec3 axis = Normalized(b - a);
  // The helper must not be parallel to the axis, or the cross product vanishes and the rings
  // shrink to points. An upright tube has axis.Z = 1 and so takes X.
  const Vec3 helper = std::fabs(axis.Z) < 0.9f ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
  const Vec3 u = Normalized(Cross(axis, helper));
  // u, v and the axis form a right-handed set, so the rings turn counter-clockwise seen from
  // beyond b. The winding of the sides and caps rests on this.
  const Vec3 v = Cross(axis, u);
  const float pi = std::numbers::pi_v<float>;
  std::vector<unsigned> ringA, ringB;
  for (int i = 0; i < sides; ++i) {
    const float t = 2 * pi * static_cast<float>(i) / static_cast<float>(sides);
    const Vec3 d = u * std::cos(t) + v * std::sin(t);
    ringA.push_back(AddVertex(a + d * ra));
    ringB.push_back(AddVertex(b + d * rb));
  }
  const unsigned capA = AddVertex(a), capB = AddVertex(b);
  for (int i = 0; i < sides; ++i) {
    const size_t j = static_cast<size_t>(i), k = static_cast<size_t>((i + 1) % sides);
    AddTriangle(ringA[j], ringA[k], ringB[k]);
    AddTriangle(ringA[j], ringB[k], ringB[j]);
    AddTriangle(capA, ringA[k], ringA[j]);
    AddTriangle(capB, ringB[j], ringB[k]);
  }
}

// The normal comes from the first three points alone, before the current transform. As the outline
// itself decides which face is the top, a mirrored outline still gets outward triangles.
void Model::Plate(const std::vector<Vec3>& outline, float thickness) {
  if (outline.size() < 3) return;
  const Vec3 n = Normalized(Cross(outline[1] - outline[0], outline[2] - outline[0])) * (thickness / 2);
  std::vector<unsigned> top, under;
  for (const Vec3& p : outline) {
    top.push_back(AddVertex(p + n));
    under.push_back(AddVertex(p - n));
  }
  const size_t count = outline.size();
  // Both faces are fans from corner 0, which is why the outline must be convex. The under face
  // swaps two corners to look the other way.
  for (size_t i = 1; i + 1 < count; ++i) {
    AddTriangle(top[0], top[i], top[i + 1]);
    AddTriangle(under[0], under[i + 1], under[i]);
  }
  for (size_t i = 0; i < count; ++i) {
    const size_t k = (i + 1) % count;
    AddTriangle(under[i], under[k], top[k]);
    AddTriangle(under[i], top[k], top[i]);
  }
}

// With no vertices the starting values remain, leaving low above high.
void Model::Bounds(Vec3& low, Vec3& high) const {
  low = {1e30f, 1e30f, 1e30f};
  high = {-1e30f, -1e30f, -1e30f};
  for (const Part& p : PartList)
    for (const Vec3& v : p.Vertices) {
      low = {std::fmin(low.X, v.X), std::fmin(low.Y, v.Y), std::fmin(low.Z, v.Z)};
      high = {std::fmax(high.X, v.X), std::fmax(high.Y, v.Y), std::fmax(high.Z, v.Z)};
    }
}

bool Write3ds(const Model& model, const std::string& path, std::string& error) {
  const auto& parts = model.Parts();
  if (parts.empty()) {
    error = "the model has no parts";
    return false;
  }
  // The scene owns what is attached to it and frees it in its destructor, so everything below
  // comes from new and nothing is deleted here, on failure either.
  aiScene scene;
  scene.mRootNode = new aiNode("root");
  const unsigned count = static_cast<unsigned>(parts.size());
  scene.mNumMaterials = count;
  scene.mMaterials = new aiMaterial*[count];
  scene.mNumMeshes = count;
  scene.mMeshes = new aiMesh*[count];
  scene.mRootNode->mNumMeshes = count;
  scene.mRootNode->mMeshes = new unsigned[count];
  for (unsigned i = 0; i < count; ++i) {
    const Part& part = parts[i];
    auto* material = new aiMaterial;
    const aiString name(part.Name);
    material->AddProperty(&name, AI_MATKEY_NAME);
    const aiColor3D diffuse(part.Diffuse.R, part.Diffuse.G, part.Diffuse.B);
    const aiColor3D ambient(part.Diffuse.R * 0.3f, part.Diffuse.G * 0.3f, part.Diffuse.B * 0.3f);
    material->AddProperty(&diffuse, 1, AI_MATKEY_COLOR_DIFFUSE);
    material->AddProperty(&ambient, 1, AI_MATKEY_COLOR_AMBIENT);
    scene.mMaterials[i] = material;

    auto* mesh = new aiMesh;
    mesh->mName = part.Name;
    // Material i belongs to mesh i, which keeps a part's colour with its triangles.
    mesh->mMaterialIndex = i;
    mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    mesh->mNumVertices = static_cast<unsigned>(part.Vertices.size());
    mesh->mVertices = new aiVector3D[mesh->mNumVertices];
    for (unsigned v = 0; v < mesh->mNumVertices; ++v)
      mesh->mVertices[v] = aiVector3D(part.Vertices[v].X, part.Vertices[v].Y, part.Vertices[v].Z);
    mesh->mNumFaces = static_cast<unsigned>(part.Triangles.size());
    mesh->mFaces = new aiFace[mesh->mNumFaces];
    for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
      mesh->mFaces[f].mNumIndices = 3;
      mesh->mFaces[f].mIndices = new unsigned[3]{part.Triangles[f][0], part.Triangles[f][1],
                                                 part.Triangles[f][2]};
    }
    scene.mMeshes[i] = mesh;
    scene.mRootNode->mMeshes[i] = i;
  }

  const std::string temporary = path + ".part";
  Assimp::Exporter exporter;
  // The format is named outright because the temporary's ending does not tell it. Renaming only
  // after a full export keeps a failed one from touching an existing file at path.
  if (exporter.Export(&scene, "3ds", temporary) != AI_SUCCESS) {
    error = exporter.GetErrorString();
    std::remove(temporary.c_str());
    return false;
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    error = ec.message();
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace makeassets
