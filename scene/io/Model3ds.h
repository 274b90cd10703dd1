#pragma once
// 3DS meshes through assimp, flattened into one TMeshData per file.
//
// Axis convention: a mesh comes back in the file's own axes, exactly as its writer stored the
// vertices (our generated models: X forward, Y to the model's left, Z up). assimp turns 3DS
// scenes to Y-up at its root node; that turn is undone here, once, so a mesh handed to assimp's
// 3DS exporter reads back unchanged. Node transforms below the root are baked into the vertices.

#include <cstddef>
#include <cstdint>
#include <string>

#include "scene/MeshData.h"

/// Imports a 3DS file held in memory: triangles only, smooth normals where the file has none,
/// texture coordinates of the first channel when every part has them, one part per mesh of the
/// file with its material's name and ambient, diffuse (alpha from opacity) and emission colours.
/// Wrong magic, corrupt or truncated data, non-finite coordinates or no triangles at all fail with
/// a reason and leave mesh empty. The caller owns both; safe from any thread (assimp prints nothing).
bool Read3ds(const uint8_t* data, std::size_t size, TMeshData& mesh, std::string& error);

/// Read3ds on the whole file at path; error holds the reason only (the caller names the file).
bool Read3dsFile(const std::string& path, TMeshData& mesh, std::string& error);
