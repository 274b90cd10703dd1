// Pictures to BMP files.

#include "scene/SceneFiles.h"

#include "scene/io/BmpCodec.h"

bool WriteSceneBmp(const std::string& path, const TImage& image, std::string& error)
{
    return WriteBmp24File(path, image, error);
}
