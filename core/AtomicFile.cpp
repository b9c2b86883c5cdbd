#include "AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace

TStatus ReadWholeFile(const std::string& path, std::vector<uint8_t>* out) {
    out->clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT) return TStatus::NotFound(path + ": no such file");
        return TStatus::IOError(path + ": " + ErrnoText(err));
    }
    uint8_t buf[65536];
    for (;;) {
        const ssize_t r = ::read(fd, buf, sizeof buf);
        if (r < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            out->clear();
            return TStatus::IOError(path + ": " + ErrnoText(err));
        }
        if (r == 0) break;
        out->insert(out->end(), buf, buf + r);
    }
    ::close(fd);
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
