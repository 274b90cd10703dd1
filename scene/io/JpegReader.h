#pragma once
// JPEG pictures through libjpeg's decompression interface.

#include <cstddef>
#include <cstdint>
#include <string>

#include "scene/Image.h"

/// Decodes a baseline or progressive JPEG (colour, grey or CMYK) into image as RGB, rows top
/// first. Truncated, corrupt or oversized files (a side above MaxImageSide) fail with a reason
/// and leave image empty; libjpeg prints nothing. The caller owns both buffers; safe from any thread.
bool ReadJpeg(const uint8_t* data, std::size_t size, TImage& image, std::string& error);

/// ReadJpeg on the whole file at path; error holds the reason only (the caller names the file).
bool ReadJpegFile(const std::string& path, TImage& image, std::string& error);

/// Decodes a BMP or JPEG held in memory, told apart by its first bytes rather than any name.
bool ReadImage(const uint8_t* data, std::size_t size, TImage& image, std::string& error);

/// ReadImage on the whole file at path; error holds the reason only (the caller names the file).
bool ReadImageFile(const std::string& path, TImage& image, std::string& error);
