#pragma once
// The pictures of every toolbar button, drawn by our own code.

#include <QtGui/QImage>

#include <vector>

/// Number of pictures in the window's image list; toolbar buttons pick theirs by index.
constexpr int IconCount = 103;
/// Draws the image list: 16 x 16 pictures (twice that in pixels, for sharp scaling). Indexes
/// that no button uses hold a transparent picture.
std::vector<QImage> DrawIconImages();
