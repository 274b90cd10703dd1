// Materials and the library that names them.

#include "scene/Material.h"

// Stores materials by name and gives them textures copied from caller images. Each accepted image
// becomes a new shared object, so materials still holding the former texture keep it. Changes to
// the library raise its generation, which tells callers to repeat cached look-ups.
bool TMaterial::SetTextureImage(const TImage& image)
{
    if (!image.Valid()) {
        Texture.reset();
        return false;
    }
    Texture = std::make_shared<const TImage>(image);
    return true;
}

TMaterial* TMaterialLibrary::Add(const std::string& name, const TMaterial& material)
{
    auto& slot = Materials[name];
    slot = std::make_unique<TMaterial>(material);
    // Replacing a name frees its old material, so this must rise then too.
    ++Generation_;
    return slot.get();
}

TMaterial* TMaterialLibrary::AddTextureMaterial(const std::string& name, const TImage& image)
{
    TMaterial material;
    // Checked before Add, so an invalid image leaves an existing material of that name alone.
    if (!material.SetTextureImage(image)) return nullptr;
    return Add(name, material);
}

TMaterial* TMaterialLibrary::Find(const std::string& name)
{
    const auto it = Materials.find(name);
    return it == Materials.end() ? nullptr : it->second.get();
}

const TMaterial* TMaterialLibrary::Find(const std::string& name) const
{
    const auto it = Materials.find(name);
    return it == Materials.end() ? nullptr : it->second.get();
}

bool TMaterialLibrary::Remove(const std::string& name)
{
    if (Materials.erase(name) == 0) return false;
    ++Generation_;
    return true;
}

void TMaterialLibrary::Clear()
{
    Materials.clear();
    // Rises even when the library was already empty.
    ++Generation_;
}

std::vector<std::string> TMaterialLibrary::Names() const
{
    std::vector<std::string> names;
    names.reserve(Materials.size());
    for (const auto& entry : Materials) names.push_back(entry.first);
    return names;
}
