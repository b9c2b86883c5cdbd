// TCredentialStore: "remember password" for the login window. The typed password is kept
// in the desktop's secret store (Secret Service or KWallet through QtKeychain), under the
// account name, and never in the program's own files. Where no secret store answers, nothing
// is kept and the login window remembers the account name only.
//
// Main thread. Reads and writes are asynchronous; callbacks run on the main thread and are
// dropped when `context` is gone.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

class TCredentialStore : public QObject {
    Q_OBJECT
  public:
    explicit TCredentialStore(QObject* parent = nullptr);

    // Calls `done` with the stored password, or an empty text when there is none or the
    // store is unavailable.
    void Load(const QString& account, QObject* context, std::function<void(const QString&)> done);
    void Save(const QString& account, const QString& password);
    void Remove(const QString& account);

    // Whether a secret store answers on this desktop: asked once (a read of an entry that
    // need not exist), then remembered. `done` gets the answer on the main thread.
    enum class TAvailability { Unknown, Available, Unavailable };
    void Probe(QObject* context, std::function<void(bool available)> done);
    TAvailability Availability() const { return availability_; }

    // The service name entries are filed under.
    static QString Service();

  private:
    TAvailability availability_ = TAvailability::Unknown;
    bool probing_ = false;
    std::vector<std::pair<QPointer<QObject>, std::function<void(bool)>>> waiting_;
};
