#include "scene/io/FileBytes.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <chrono>
#include <sys/stat.h>
#include <unistd.h>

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

// --- Writing through a temporary file

namespace {

std::string Reason(const char* what) { return std::string(what) + std::strerror(errno); }

// The folder a temporary must share with path so that it can take path's name in place.
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A short name beside path that nothing else uses: the long names path may have stay legal.
std::string ShortNameBeside(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "questrel-XXXXXX.tmp";
}
constexpr int ShortNameSuffix = 4; // ".tmp" after the six letters mkstemps picks

bool WriteAll(int fd, const std::vector<uint8_t>& bytes, std::string& error)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = Reason("cannot write the file: ");
            return false;
        }
        done += std::size_t(n);
    }
    if (fsync(fd) != 0) {
        error = Reason("cannot write the file: ");
        return false;
    }
    return true;
}

bool WriteThroughNamed(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error)
{
    std::string temp = ShortNameBeside(path);
    const int fd = mkostemps(temp.data(), ShortNameSuffix, O_CLOEXEC);
    if (fd < 0) {
        error = Reason("cannot create the file: ");
        return false;
    }
    // mkstemp makes the file private; give it the mode any newly made file would get.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    bool ok = WriteAll(fd, bytes, error);
    if (close(fd) != 0 && ok) {
        error = Reason("cannot write the file: ");
        ok = false;
    }
    if (ok && rename(temp.c_str(), path.c_str()) != 0) {
        error = Reason("cannot replace the file: ");
        ok = false;
    }
    if (!ok)
        unlink(temp.c_str());
    return ok;
}

// Gives the complete unnamed file fd the name path. A name that is taken is replaced in one step
// through a short name of our own, as a link cannot replace a file.
enum class TLinked { Done, Failed, NoProc };
TLinked LinkIntoPlace(int fd, const std::string& path, std::string& error)
{
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    if (linkat(AT_FDCWD, self, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return TLinked::Done;
    const int failure = errno;
    if (failure == ENOENT && access(self, F_OK) != 0)
        return TLinked::NoProc;
    if (failure != EEXIST) {
        errno = failure;
        error = Reason("cannot create the file: ");
        return TLinked::Failed;
    }
    // A link never follows or replaces what has the name already, so the name need not be hard
    // to guess, only free.
    const std::string pattern = ShortNameBeside(path);
    const std::size_t letters = pattern.size() - ShortNameSuffix - 6;
    uint64_t seed = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^ uint64_t(getpid()) << 32;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = pattern;
        static const char Alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        for (std::size_t i = 0, bits = seed >> 16; i < 6; ++i, bits /= sizeof Alphabet - 1)
            temp[letters + i] = Alphabet[bits % (sizeof Alphabet - 1)];
        if (linkat(AT_FDCWD, self, AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST)
                continue;
            error = Reason("cannot replace the file: ");
            return TLinked::Failed;
        }
        if (rename(temp.c_str(), path.c_str()) != 0) {
            error = Reason("cannot replace the file: ");
            unlink(temp.c_str());
            return TLinked::Failed;
        }
        return TLinked::Done;
    }
    error = "cannot replace the file: no free temporary name";
    return TLinked::Failed;
}

} // namespace

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error,
                    TTemporary temporary)
{
    if (path.empty()) {
        error = "no file name";
        return false;
    }
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        error = "a folder of that name exists";
        return false;
    }
    if (temporary == TTemporary::Named)
        return WriteThroughNamed(path, bytes, error);
    // The mode is the one any newly made file gets: the umask applies.
    const int fd = open(FolderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
        // EISDIR: a kernel that does not know O_TMPFILE; EOPNOTSUPP: a file system without it.
        if (errno == EOPNOTSUPP || errno == EISDIR)
            return WriteThroughNamed(path, bytes, error);
        error = Reason("cannot create the file: ");
        return false;
    }
    // Closing an unnamed file on any failure removes it.
    TLinked linked = WriteAll(fd, bytes, error) ? LinkIntoPlace(fd, path, error) : TLinked::Failed;
    close(fd);
    // Without /proc an unnamed file cannot be given a name by one who may not name it by handle.
    if (linked == TLinked::NoProc)
        return WriteThroughNamed(path, bytes, error);
    return linked == TLinked::Done;
}
