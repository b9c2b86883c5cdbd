/*
 * Creates or opens the server's private folder and files, then checks and narrows each through an
 * open descriptor, so the owner check, the mode check and fchmod all act on the object the path
 * named when it was opened. Each public call opens, narrows with one shared helper, closes the
 * descriptor and returns the helper's status. Errors carry the path and the system's reason.
 */
#include "PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

std::string Why(const std::string& path, const char* what) {
    // Must run right after the failing call, before anything else can change errno.
    return path + ": " + what + ": " + std::strerror(errno);
}

// Checks the owner of an open file or folder and narrows its mode to `mode`.
TStatus Narrow(int fd, const std::string& path, mode_t mode) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return TStatus::IOError(Why(path, "cannot inspect"));
    if (st.st_uid != ::geteuid()) {
        return TStatus::IOError(path +
                                " belongs to another user; refusing to keep account data "
                                "there");
    }
    // A shared folder such as /tmp is not the server's to narrow.
    if (S_ISDIR(st.st_mode) && (st.st_mode & (S_ISVTX | S_IWOTH))) {
        return TStatus::IOError(path + " is a shared folder; give the server a folder of its own");
    }
    // fchmod runs only when the mode differs, so a file already at the wanted mode is left alone.
    if ((st.st_mode & 07777) != mode && ::fchmod(fd, mode) != 0) {
        return TStatus::IOError(Why(path, "cannot restrict its permissions"));
    }
    return TStatus::OK();
}

}  // namespace

TStatus MakePrivateFolder(const std::string& dir) {
    std::error_code ec;
    const std::filesystem::path p(dir);
    // Parents are made with default rights; only the last folder is created 0700 and narrowed.
    if (p.has_parent_path() && !p.parent_path().empty()) {
        std::filesystem::create_directories(p.parent_path(), ec);
        if (ec)
            return TStatus::IOError("cannot create " + p.parent_path().string() + ": " +
                                    ec.message());
    }
    // An existing folder is accepted (EEXIST) even when it is wider than 0700, because Narrow
    // corrects that afterwards.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        return TStatus::IOError(Why(dir, "cannot create"));
    }
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return TStatus::IOError(Why(dir, "not a folder the server can open"));
    const TStatus s = Narrow(fd, dir, 0700);
    ::close(fd);
    return s;
}

TStatus MakePrivateFile(const std::string& path) {
    // O_NOFOLLOW makes open fail on a symbolic link, and the 0600 mode applies only when the file
    // is created.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return TStatus::IOError(Why(path, "cannot open"));
    const TStatus s = Narrow(fd, path, 0600);
    ::close(fd);
    return s;
}

TStatus NarrowIfPresent(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? TStatus::OK() : TStatus::IOError(Why(path, "cannot open"));
    const TStatus s = Narrow(fd, path, 0600);
    ::close(fd);
    return s;
}
