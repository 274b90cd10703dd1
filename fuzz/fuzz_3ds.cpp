// Model loading from untrusted bytes, as far as the template mesh: the importer either fails with
// a reason and an empty mesh, or gives finite geometry that a template mesh accepts.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "scene/SceneObject.h"
#include "scene/io/Model3ds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMeshData mesh;
    std::string error;
    if (!Read3ds(data, size, mesh, error)) {
        if (!mesh.Positions.empty() || !mesh.Indices.empty() || error.empty()) std::abort();
        return 0;
    }
    if (mesh.Empty()) std::abort();
    for (float v : mesh.Positions)
        if (!std::isfinite(v)) std::abort();
    for (float v : mesh.Normals)
        if (!std::isfinite(v)) std::abort();
    TFreeForm templateMesh;
    if (!templateMesh.SetMeshData(mesh) || templateMesh.Empty()) std::abort();
    return 0;
}
