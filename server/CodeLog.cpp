/*
 * Appends timestamped lines to one file. Open prepares the file with MakePrivateFile, then opens
 * it append-only and refuses a symbolic link at the path. Write stamps each line with the local
 * time and sends it in a single write call under the mutex; a short or failed write is only
 * reported through LogLine.
 */
#include "CodeLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "Log.h"
#include "PrivateFiles.h"

TStatus TCodeLog::Open(const std::string& path, std::unique_ptr<TCodeLog>* out) {
    if (TStatus s = MakePrivateFile(path); !s.ok()) return s;
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return TStatus::IOError(path + ": cannot open: " + std::strerror(errno));
    out->reset(new TCodeLog(fd, path));
    return TStatus::OK();
}

TCodeLog::~TCodeLog() {
    ::close(fd_);
}

void TCodeLog::Write(const std::string& line) {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[32];
    // The stamp is 20 characters with its trailing space, so it fits the 32-byte buffer and the
    // line follows it directly.
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S ", &tm);
    const std::string text = stamp + line + "\n";
    std::lock_guard lock(mutex_);
    // One write per line, so lines never interleave even with another writer appending.
    if (::write(fd_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        LogLine("cannot write to the verification code file " + path_ + ": " +
                std::strerror(errno));
    }
}
