/*
 * Loads a whole regular file into memory, or fails with a reason and an empty buffer. Checks on
 * the path come first, then the bytes arrive in 64 KiB chunks. The size limit is tested both on
 * the reported size and on what was really read.
 */
#include "scene/io/FileBytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string& error,
                   std::size_t maxBytes)
{
    bytes.clear();
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        error = "is a folder, not a file";
        return false;
    }
    // Keeps out pipes and devices, whose reads could block or never end.
    if (!S_ISREG(st.st_mode)) {
        error = "not a regular file";
        return false;
    }
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        error = "file too large (" + std::to_string(st.st_size) + " bytes)";
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = std::strerror(errno);
        return false;
    }
    // Read in chunks rather than trusting st_size: the file may change under us.
    uint8_t chunk[65536];
    for (;;) {
        const std::size_t n = std::fread(chunk, 1, sizeof chunk, f);
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (bytes.size() > maxBytes) {
            std::fclose(f);
            bytes.clear();
            error = "file too large";
            return false;
        }
        // A short read means the end or an error; ferror tells which.
        if (n < sizeof chunk) break;
    }
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        bytes.clear();
        error = "read error";
        return false;
    }
    return true;
}
