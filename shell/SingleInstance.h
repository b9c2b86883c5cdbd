// TSingleInstance: one terminal per user. The first start holds the lock "Zentaro_1024" and
// listens on a local socket of that name in the user's runtime folder (readable by the user
// only); a later start finds the lock taken, tells the first one to come to the front, and
// exits. A message "1128 <text>" asks the first start to open the intraday chart of the
// security the text names.
//
// Main thread; lives as long as the program.
#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;

class TSingleInstance : public QObject {
    Q_OBJECT
  public:
    // `name` is "Zentaro_1024" for the program; tests use their own.
    explicit TSingleInstance(const QString& name, QObject* parent = nullptr);
    ~TSingleInstance() override;

    // True when this process is the first: it then listens for the others. False when
    // another process holds the lock; that one has been asked to come to the front.
    bool TryBecomePrimary();
    // Sends one message line to the first process; false when none answers.
    bool SendToPrimary(const QByteArray& line);

    QString SocketPath() const;

  signals:
    void activateRequested();
    void copyDataReceived(int identifier, const QString& text);

  private:
    void OnConnection();

    QString name_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};
