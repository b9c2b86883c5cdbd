// TCodeLog: where verification codes go. The server sends no mail or SMS, so the operator
// reads each code here and passes it on; the file is the server's user's alone (0600) and
// the general log only says that a code was issued. One line per code, appended with the
// local time. Thread-safe.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "core/Status.h"

class TCodeLog {
  public:
    static TStatus Open(const std::string& path, std::unique_ptr<TCodeLog>* out);
    ~TCodeLog();
    TCodeLog(const TCodeLog&) = delete;
    TCodeLog& operator=(const TCodeLog&) = delete;

    void Write(const std::string& line);
    const std::string& path() const { return path_; }

  private:
    TCodeLog(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

    std::mutex mutex_;
    const int fd_;  // append-only; writes under mutex_
    const std::string path_;
};
