#include "AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

std::string ErrnoText(int err) {
    return std::strerror(err);
}

// Writes all bytes, retrying on short writes and interrupted calls.
bool WriteAll(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Reads into `out` from its current size on until the end of the file.
bool ReadToEnd(int fd, std::vector<uint8_t>* out, size_t expected) {
    size_t got = out->size();
    // Sized to the whole file up front (and one byte more, to see its end in the same
    // call), so the bytes are read once, straight into place.
    out->resize(std::max(expected, got) + 1);
    for (;;) {
        if (got == out->size()) out->resize(out->size() * 2);  // the file grew meanwhile
        const ssize_t r = ::read(fd, out->data() + got, out->size() - got);
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    out->resize(got);
    return true;
}

TStatus OpenForReading(const std::string& path, int* fd, size_t* size) {
    *fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (*fd < 0) {
        const int err = errno;
        if (err == ENOENT) return TStatus::NotFound(path + ": no such file");
        return TStatus::IOError(path + ": " + ErrnoText(err));
    }
    struct stat st;
    *size = ::fstat(*fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) : 0;
    return TStatus::OK();
}

}  // namespace

TStatus ReadWholeFile(const std::string& path, std::vector<uint8_t>* out) {
    out->clear();
    int fd = -1;
    size_t size = 0;
    const TStatus s = OpenForReading(path, &fd, &size);
    if (!s.ok()) return s;
    const bool whole = ReadToEnd(fd, out, size);
    const int err = errno;
    ::close(fd);
    if (!whole) {
        out->clear();
        return TStatus::IOError(path + ": " + ErrnoText(err));
    }
    return TStatus::OK();
}

TStatus ReadFileHead(const std::string& path, size_t n, std::vector<uint8_t>* head, size_t* size) {
    head->clear();
    *size = 0;
    int fd = -1;
    const TStatus s = OpenForReading(path, &fd, size);
    if (!s.ok()) return s;
    head->resize(n);
    size_t got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd, head->data() + got, n - got, static_cast<off_t>(got));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    ::close(fd);
    head->resize(got);
    return TStatus::OK();
}

TStatus WriteFileAtomic(const std::string& path, const void* data, size_t size, TFileMode mode) {
    // The temporary sits beside the target so that the rename stays on one file system.
    // mkstemp creates it readable by the owner only; the rename keeps the mode set here.
    std::string tmp = path + ".XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0)
        return TStatus::IOError(path + ": cannot create a temporary file: " + ErrnoText(errno));
    const bool written = WriteAll(fd, static_cast<const uint8_t*>(data), size) &&
                         ::fchmod(fd, static_cast<mode_t>(mode)) == 0 && ::fsync(fd) == 0;
    const int write_err = errno;
    if (::close(fd) != 0 || !written) {
        const int err = written ? errno : write_err;
        ::unlink(tmp.c_str());
        return TStatus::IOError(path + ": " + ErrnoText(err));
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        return TStatus::IOError(path + ": " + ErrnoText(err));
    }
    return TStatus::OK();
}

bool FileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

TStatus EnsureDirectory(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) return TStatus::IOError(path + ": " + ec.message());
    if (!std::filesystem::is_directory(path, ec)) {
        return TStatus::IOError(path + ": not a folder");
    }
    return TStatus::OK();
}

std::string JoinPath(std::string_view dir, std::string_view name) {
    std::string out(dir);
    if (!out.empty() && out.back() != '/') out.push_back('/');
    out.append(name);
    return out;
}
