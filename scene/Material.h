#pragma once
// Materials: the colours, texture and draw state of a surface, and the library that holds the
// shared ones by name.
//
//   TBlendMode, TMaterial     what one surface looks like
//   TMaterialLibrary          named materials shared by every object that names one

#include "scene/Image.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

/// Opaque writes colour and depth; Transparency blends by the diffuse alpha and is drawn after
/// everything opaque, farthest first; Additive adds its colour (fire, glows) and writes no depth.
enum class TBlendMode { Opaque, Transparency, Additive };

/// A value type. Lighting follows the classic model: colour = Emission + Ambient x (scene ambient
/// + light ambient) + Diffuse x light diffuse x max(0, N.L), worked out at each corner of a face
/// and blended across it, then times the texture colour when a texture is set. The alpha of the
/// result is Diffuse's alpha (times the texture's, which is 1).
struct TMaterial {
    glm::vec4 Ambient{0.2f, 0.2f, 0.2f, 1.0f};
    glm::vec4 Diffuse{0.8f, 0.8f, 0.8f, 1.0f};
    glm::vec4 Emission{0.0f, 0.0f, 0.0f, 1.0f};   ///< the front emission colour
    TBlendMode Blending = TBlendMode::Opaque;
    bool FaceCulling = true;                       ///< false: both sides are drawn, each lit on its own side
    /// Shared, never changed once set: replace the pointer to show another picture. Null: untextured.
    std::shared_ptr<const TImage> Texture;
    /// Texture repeats: texture coordinates are multiplied by this (a plane's tiles multiply again).
    glm::vec2 TextureScale{1.0f, 1.0f};

    /// Makes the texture from a copy of image; an invalid image leaves the material untextured and returns false.
    bool SetTextureImage(const TImage& image);
};

/// Owns its materials; pointers it hands out stay valid until that name is removed or the library
/// is destroyed. Objects name a library material by string and look it up at every render, so a
/// material added after the object was made still shows, and a missing one leaves the object with
/// its own material.
class TMaterialLibrary {
public:
    /// Adds (or replaces) the material of that name and returns it, owned by the library.
    TMaterial* Add(const std::string& name, const TMaterial& material = TMaterial());
    /// Adds a textured material with default colours; an invalid image adds nothing and returns null.
    TMaterial* AddTextureMaterial(const std::string& name, const TImage& image);
    /// Null when the library holds no material of that name.
    TMaterial* Find(const std::string& name);
    const TMaterial* Find(const std::string& name) const;
    /// Frees the material of that name; false when there was none.
    bool Remove(const std::string& name);
    void Clear();
    std::size_t Count() const { return Materials.size(); }
    std::vector<std::string> Names() const;
    /// Rises with every Add, Remove and Clear, so callers can cache look-ups.
    uint64_t Generation() const { return Generation_; }

private:
    std::map<std::string, std::unique_ptr<TMaterial>> Materials;
    uint64_t Generation_ = 1;
};
