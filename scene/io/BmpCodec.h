#pragma once
// Windows bitmap files: reading the common uncompressed kinds, writing 24-bit pictures.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scene/Image.h"

/// The largest width or height a reader accepts; larger declared sizes fail before any allocation.
inline constexpr int MaxImageSide = 16384;

/// Decodes an uncompressed BMP (1, 4 or 8 bits with a palette, 16 or 32 bits plain or with bit
/// fields, 24 bits), bottom-up or top-down, into image (rows top first). On failure image is left empty and
/// error holds the reason. The caller owns both buffers; safe from any thread.
bool ReadBmp(const uint8_t* data, std::size_t size, TImage& image, std::string& error);

/// ReadBmp on the whole file at path; error holds the reason only (the caller names the file).
bool ReadBmpFile(const std::string& path, TImage& image, std::string& error);

/// Encodes a valid image as a bottom-up 24-bit BMP, rows padded to 4 bytes. Fails (empty result,
/// error set) when the image is not Valid() or too large for the format.
bool EncodeBmp24(const TImage& image, std::vector<uint8_t>& bytes, std::string& error);

/// Writes image as a 24-bit BMP at path through WriteFileBytes (FileBytes.h): the picture goes to
/// an unnamed temporary file beside the target that takes its place only when complete, so a
/// failed or killed save leaves any old file as it was and no half picture or temporary behind.
/// error names the reason (no permission, no space, a folder of that name, ...).
bool WriteBmp24File(const std::string& path, const TImage& image, std::string& error);
