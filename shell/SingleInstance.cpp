#include "SingleInstance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <cerrno>

using namespace Qt::StringLiterals;

namespace {

constexpr int kWaitMs = 2000;
// "1128 " and fifty characters of UTF-8 fit well inside this.
constexpr qint64 kMaxLine = 512;

// Whether the process at the other end of a connected local socket runs as this user.
bool PeerIsSameUser(qintptr descriptor) {
    ucred cred{};
    socklen_t size = sizeof cred;
    if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 ||
        size != sizeof cred) {
        return false;
    }
    return cred.uid == ::geteuid();
}

// A real folder (not a link), owned by this user, that no one else may enter.
QString CheckPrivate(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
        return u"单实例文件夹 %1 无法访问"_s.arg(path);
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
        return u"单实例文件夹 %1 不是当前用户的私有文件夹（须为本人所有、权限 0700），程序不能启动"_s
            .arg(path);
    }
    return QString();
}

// The security text of a 1128 message: not empty, not too long, no control characters.
bool IsCopyText(const QString& text) {
    if (text.isEmpty() || text.size() > TSingleInstance::kMaxCopyText) return false;
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) {
            return false;
        }
    }
    return true;
}

}  // namespace

TSingleInstance::TSingleInstance(const QString& name, QObject* parent)
    : QObject(parent), name_(name) {}

TSingleInstance::~TSingleInstance() {
    if (server_) server_->close();
}

QString TSingleInstance::PrivateFolder(QString* error) {
    QString base;
    const QString runtime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    if (QDir::isAbsolutePath(runtime) && QDir(runtime).exists()) {
        base = runtime;
    } else {
        const QString home = QFile::decodeName(qgetenv("HOME"));
        if (!QDir::isAbsolutePath(home)) {
            *error = u"没有运行时文件夹（XDG_RUNTIME_DIR）也没有主文件夹（HOME），程序不能启动"_s;
            return QString();
        }
        base = QDir(home).filePath(u".cache/zentaro"_s);
        QDir().mkpath(base);
    }
    const QString folder = QDir(base).filePath(u"zentaro"_s);
    // Made private from the start; an existing folder is taken only after the check.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) {
        *error = u"无法创建单实例文件夹 %1"_s.arg(folder);
        return QString();
    }
    *error = CheckPrivate(folder);
    return error->isEmpty() ? folder : QString();
}

QString TSingleInstance::SocketPath() const {
    return folder_.isEmpty() ? QString() : QDir(folder_).filePath(name_);
}

TSingleInstance::TRole TSingleInstance::TryBecomePrimary() {
    folder_ = PrivateFolder(&error_);
    if (folder_.isEmpty()) return TRole::Refused;
    lock_ = std::make_unique<QLockFile>(SocketPath() + u".lock"_s);
    // A lock left by a crashed process is taken over once it is found stale.
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(100)) {
        SendToPrimary("activate\n");
        return TRole::Secondary;
    }
    QLocalServer::removeServer(SocketPath());
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &TSingleInstance::OnConnection);
    server_->listen(SocketPath());
    return TRole::Primary;
}

bool TSingleInstance::SendToPrimary(const QByteArray& line) {
    if (folder_.isEmpty()) {
        QString error;
        folder_ = PrivateFolder(&error);
        if (folder_.isEmpty()) return false;
    }
    QLocalSocket socket;
    socket.connectToServer(SocketPath());
    if (!socket.waitForConnected(kWaitMs)) return false;
    socket.write(line.endsWith('\n') ? line : line + '\n');
    const bool ok = socket.waitForBytesWritten(kWaitMs);
    socket.disconnectFromServer();
    return ok;
}

void TSingleInstance::OnConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // The folder keeps other users out; the peer's credentials are checked as well, so a
        // socket reached some other way still serves only this user's programs.
        if (!PeerIsSameUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
    }
}

void TSingleInstance::OnReadyRead(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        // A peer that never ends its line is not allowed to grow the buffer.
        if (socket->bytesAvailable() > kMaxLine) socket->abort();
        return;
    }
    // One message per connection: the line decides, and the connection ends.
    const QByteArray raw = socket->readLine(kMaxLine);
    socket->disconnectFromServer();
    const QString line = QString::fromUtf8(raw).trimmed();
    if (line == u"activate"_s) {
        emit activateRequested();
        return;
    }
    const QString prefix = u"1128 "_s;
    if (!line.startsWith(prefix)) return;
    const QString text = line.mid(prefix.size()).trimmed();
    if (IsCopyText(text)) emit copyDataReceived(1128, text);
}
