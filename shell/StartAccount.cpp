#include "StartAccount.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// An account text is a name and a 32-digit digest; anything longer is not one.
constexpr size_t kMaxAccountText = 1024;

// Reads the whole stream, at most kMaxAccountText bytes; false on a read error or more.
bool ReadAll(int fd, QByteArray* out) {
    char buf[256];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        out->append(buf, n);
        if (static_cast<size_t>(out->size()) > kMaxAccountText) return false;
    }
}

}  // namespace

QString ReadAccountFromDescriptor(int fd, QString* error) {
    QByteArray text;
    const bool ok = fd >= 0 && ReadAll(fd, &text);
    if (fd > 2) ::close(fd);
    if (!ok) {
        *error = u"无法读取启动账号（描述符 %1）"_s.arg(fd);
        return QString();
    }
    return QString::fromUtf8(text).trimmed();
}

QString ReadAccountFromFile(const QString& path, QString* error) {
    const QByteArray name = QFile::encodeName(path);
    // O_NOFOLLOW: a link planted in the file's place is not followed.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        *error = u"无法读取启动账号文件 %1"_s.arg(path);
        return QString();
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 077) != 0) {
        ::close(fd);
        *error = u"启动账号文件 %1 不是当前用户的私有文件（须为本人所有、权限 0600），未使用"_s.arg(
            path);
        return QString();
    }
    // Taken once: the digest does not stay on disk after the start.
    ::unlink(name.constData());
    return ReadAccountFromDescriptor(fd, error);
}

void HideStartAccount(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        char* a = argv[i];
        if (std::strlen(a) < 9 || std::strncmp(a, "account", 7) != 0) continue;
        // "account", the name and the digest are separated by ":"; the digest is what
        // follows the second one.
        char* name = std::strchr(a, ':');
        char* digest = name ? std::strchr(name + 1, ':') : nullptr;
        if (digest == nullptr) continue;
        for (char* p = digest + 1; *p != '\0'; ++p) *p = '*';
    }
}
