#pragma once
// A plain 24-bit RGB picture: what texture decoders produce, what materials take and what the
// renderer hands back when it draws into an image.

#include <cstddef>
#include <cstdint>
#include <vector>

/// A value type: the caller owns it; copying copies the pixels.
/// Rows run top first, each row Width * 3 bytes (R, G, B), no padding between rows.
struct TImage {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Rgb;

    /// True when the sizes are positive and Rgb holds exactly Width * Height * 3 bytes.
    bool Valid() const
    {
        return Width > 0 && Height > 0
            && Rgb.size() == static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height) * 3u;
    }
    /// Points at the red byte of pixel (x, y), y counted from the top; the caller keeps x, y in range.
    const uint8_t* Pixel(int x, int y) const
    {
        return Rgb.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)) * 3u;
    }
    uint8_t* Pixel(int x, int y)
    {
        return Rgb.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)) * 3u;
    }
};
