// TSingleInstance: one terminal per user. The first start holds the lock "Zentaro_1024" and
// listens on a local socket of that name; a later start finds the lock taken, tells the
// first one to come to the front, and exits. A message "1128 <text>" asks the first start
// to open the intraday chart of the security the text names.
//
// Lock and socket live in a folder private to the user: "zentaro" in the user's runtime
// folder ($XDG_RUNTIME_DIR), or ".cache/zentaro/run" in the home folder when there is no
// runtime folder; never a shared temporary folder, where another user could take the
// names first. The folder must be a real folder owned by the user with no access for
// others, or the guard refuses to start. The socket serves only peers of the same user and
// only the two messages above; anything else is dropped.
//
// Main thread; lives as long as the program.
#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLocalSocket;

class TSingleInstance : public QObject {
    Q_OBJECT
  public:
    enum class TRole {
        Primary,    // this process holds the lock and listens for the others
        Secondary,  // another process holds it and was asked to come to the front
        Refused,    // the folder is not private, or cannot be made; see Error()
    };

    // The longest security text a 1128 message may carry.
    static constexpr int kMaxCopyText = 50;

    // `name` is "Zentaro_1024" for the program; tests use their own.
    explicit TSingleInstance(const QString& name, QObject* parent = nullptr);
    ~TSingleInstance() override;

    TRole TryBecomePrimary();
    // Why the guard refused to start (empty otherwise).
    const QString& Error() const { return error_; }
    // Sends one message line to the first process; false when none answers.
    bool SendToPrimary(const QByteArray& line);

    // The private folder, created when missing; empty with `error` set when it cannot be
    // made or is not private.
    static QString PrivateFolder(QString* error);
    QString SocketPath() const;

  signals:
    void activateRequested();
    void copyDataReceived(int identifier, const QString& text);

  private:
    void OnConnection();
    void OnReadyRead(QLocalSocket* socket);

    QString name_;
    QString folder_;
    QString error_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};
