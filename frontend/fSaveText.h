#pragma once
// Text files the window writes (world files, journals, series): the whole text goes to a
// temporary file beside the target that takes the target's name only once complete, so a failure
// never leaves a half-written file and the old one stays as it was.

#include <QtCore/QString>

#include <string_view>

/// Writes the text to path in one step; false with Qt's reason for the failure.
bool SaveTextFile(const QString& path, std::string_view text, QString& reason);
