#pragma once
// Whole-file reads and writes for the readers and writers of this folder: every reader decodes
// from memory and every writer encodes into it, so the file variants are one read or one write
// plus the memory codec.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// Reads the regular file at path into bytes. Fails with a reason (missing, a folder, unreadable,
/// larger than maxBytes) and leaves bytes empty. Safe from any thread.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string& error,
                   std::size_t maxBytes = std::size_t{1} << 30);

/// Where WriteFileBytes keeps the bytes until they are complete.
enum class TTemporary {
    /// A file without a name in the target's folder (Linux O_TMPFILE), given the target's name
    /// only when complete: a process killed on the way leaves nothing behind. Where the file
    /// system has no such files, Named is used instead.
    Unnamed,
    /// A file of its own short name in the target's folder ("questrel-XXXXXX.tmp"), renamed to
    /// the target when complete: a failure removes it, a killed process leaves it.
    Named,
};

/// Writes bytes as the file at path, complete or not at all: they go to a temporary file in the
/// target's folder that takes the target's name only when complete, replacing an existing file of
/// that name in one step (a reader sees the old file or the new one, never a part). Any name the
/// folder allows will do, the longest too: the temporary never lengthens it. A new file gets the
/// mode any newly made file would get. error names the reason (no permission, no space, no such
/// folder, ...); a failure leaves the old file as it was. Safe from any thread.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error,
                    TTemporary temporary = TTemporary::Unnamed);
