#pragma once
// Whole-file reads for the readers of this folder: every reader decodes from memory, so the file
// variants are one read plus the memory decoder.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// Reads the regular file at path into bytes. Fails with a reason (missing, a folder, unreadable,
/// larger than maxBytes) and leaves bytes empty. Safe from any thread.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string& error,
                   std::size_t maxBytes = std::size_t{1} << 30);
