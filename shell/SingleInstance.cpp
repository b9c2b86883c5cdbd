#include "SingleInstance.h"

#include <unistd.h>

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

constexpr int kWaitMs = 2000;
constexpr qint64 kMaxLine = 4096;

// The user's runtime folder (mode 0700) keeps other users away from the socket; without one
// the temporary folder is used with a name of the user's own.
QString BaseFolder() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && QDir(runtime).exists()) return runtime;
    return QDir::tempPath();
}

}  // namespace

TSingleInstance::TSingleInstance(const QString& name, QObject* parent)
    : QObject(parent), name_(name) {}

TSingleInstance::~TSingleInstance() {
    if (server_) server_->close();
}

QString TSingleInstance::SocketPath() const {
    return QDir(BaseFolder()).filePath(name_ + u"-"_s + QString::number(::getuid()));
}

bool TSingleInstance::TryBecomePrimary() {
    lock_ = std::make_unique<QLockFile>(SocketPath() + u".lock"_s);
    // A lock left by a crashed process is taken over once it is found stale.
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(100)) {
        SendToPrimary("activate\n");
        return false;
    }
    QLocalServer::removeServer(SocketPath());
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &TSingleInstance::OnConnection);
    server_->listen(SocketPath());
    return true;
}

bool TSingleInstance::SendToPrimary(const QByteArray& line) {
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
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            while (socket->canReadLine()) {
                const QString line = QString::fromUtf8(socket->readLine(kMaxLine)).trimmed();
                if (line == u"activate"_s) {
                    emit activateRequested();
                } else {
                    const qsizetype blank = line.indexOf(u' ');
                    bool ok = false;
                    const int id = line.left(blank).toInt(&ok);
                    if (ok && blank > 0) emit copyDataReceived(id, line.mid(blank + 1));
                }
            }
            // A peer that never ends its line is not allowed to grow the buffer.
            if (socket->bytesAvailable() > kMaxLine) socket->abort();
        });
    }
}
