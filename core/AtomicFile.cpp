#include "AtomicFile.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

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

// Creates the temporary beside `path`, writes the bytes and sets the mode; the open file and
// its name on success.
TStatus WriteTemporary(const std::string& path, const void* data, size_t size, TFileMode mode,
                       int* fd, std::string* tmp) {
    // The temporary sits beside the target so that the rename stays on one file system.
    // mkstemp creates it readable by the owner only; the rename keeps the mode set here.
    *tmp = path + ".XXXXXX";
    *fd = ::mkstemp(tmp->data());
    if (*fd < 0)
        return TStatus::IOError(path + ": cannot create a temporary file: " + ErrnoText(errno));
    if (WriteAll(*fd, static_cast<const uint8_t*>(data), size) &&
        ::fchmod(*fd, static_cast<mode_t>(mode)) == 0) {
        return TStatus::OK();
    }
    const int err = errno;
    ::close(*fd);
    ::unlink(tmp->c_str());
    return TStatus::IOError(path + ": " + ErrnoText(err));
}

// Flushes the written temporary to disk, then puts it in place of `path`.
TStatus SyncAndReplace(int fd, const std::string& tmp, const std::string& path) {
    const bool synced = ::fsync(fd) == 0;
    const int sync_err = errno;
    if (::close(fd) != 0 || !synced) {
        const int err = synced ? errno : sync_err;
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

// The worker behind WriteFileAtomicBehind: one thread, started at the first write, taking
// the writes in order; it finishes what is queued when the program ends.
class TWriteBehind {
  public:
    static TWriteBehind& Instance() {
        static TWriteBehind w;
        return w;
    }
    TWriteBehind() {
        // A child forked while writes are under way has no worker and must not finish its
        // parent's writes: it starts with none, and with a worker of its own when it writes.
        ::pthread_atfork([] { Instance().mutex_.lock(); }, [] { Instance().mutex_.unlock(); },
                         [] { Instance().AfterFork(); });
    }
    ~TWriteBehind() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_ != nullptr && thread_->joinable()) thread_->join();
    }
    void Add(int fd, std::string tmp, std::string path) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(TJob{fd, std::move(tmp), std::move(path)});
            pending_.fetch_add(1, std::memory_order_relaxed);
            if (thread_ == nullptr) thread_ = std::make_unique<std::thread>([this] { Run(); });
        }
        wake_.notify_all();
    }
    // Cheap when nothing is under way: reads of cached files call it every time.
    void Flush() {
        if (pending_.load(std::memory_order_acquire) == 0) return;
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return pending_.load(std::memory_order_relaxed) == 0; });
    }

  private:
    struct TJob {
        int fd;
        std::string tmp;
        std::string path;
    };
    void AfterFork() {
        for (const TJob& job : queue_) ::close(job.fd);
        queue_.clear();
        pending_.store(0, std::memory_order_relaxed);
        // The parent's thread does not exist here: its handle is kept, never joined nor freed
        // (destroying it would end the program). The lock and the conditions may record it as
        // a waiter, so they are made anew rather than used or destroyed.
        abandoned_ = thread_.release();
        new (&wake_) std::condition_variable();
        new (&done_) std::condition_variable();
        new (&mutex_) std::mutex();
    }
    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (queue_.empty()) return;  // stopping, nothing left
            TJob job = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            const TStatus s = SyncAndReplace(job.fd, job.tmp, job.path);
            if (!s.ok()) std::fprintf(stderr, "zentaro: %s\n", s.ToString().c_str());
            lock.lock();
            pending_.fetch_sub(1, std::memory_order_release);
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<TJob> queue_;
    std::atomic<int> pending_{0};
    bool stop_ = false;
    std::unique_ptr<std::thread> thread_;
    std::thread* abandoned_ = nullptr;
};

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
    TWriteBehind::Instance().Flush();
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
    TWriteBehind::Instance().Flush();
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
    int fd = -1;
    std::string tmp;
    TStatus s = WriteTemporary(path, data, size, mode, &fd, &tmp);
    if (!s.ok()) return s;
    // A write behind to the same file made earlier must not land over this one.
    TWriteBehind::Instance().Flush();
    return SyncAndReplace(fd, tmp, path);
}

TStatus WriteFileAtomicBehind(const std::string& path, const void* data, size_t size) {
    int fd = -1;
    std::string tmp;
    TStatus s = WriteTemporary(path, data, size, TFileMode::Shared, &fd, &tmp);
    if (!s.ok()) return s;
    TWriteBehind::Instance().Add(fd, std::move(tmp), path);
    return TStatus::OK();
}

void FlushWritesBehind() {
    TWriteBehind::Instance().Flush();
}

bool FileExists(const std::string& path) {
    TWriteBehind::Instance().Flush();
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
