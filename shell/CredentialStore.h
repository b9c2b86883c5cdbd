// TCredentialStore: "remember password" for the login window. The typed password is kept
// in the desktop's secret store (Secret Service or KWallet through QtKeychain), under the
// account name, and never in the program's own files. Where no secret store answers, nothing
// is kept and the login window remembers the account name only.
//
// Main thread. Reads and writes are asynchronous; callbacks run on the main thread and are
// dropped when `context` is gone.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class TCredentialStore : public QObject {
    Q_OBJECT
public:
    explicit TCredentialStore(QObject* parent = nullptr);

    // Calls `done` with the stored password, or an empty text when there is none or the
    // store is unavailable.
    void Load(const QString& account, QObject* context, std::function<void(const QString&)> done);
    void Save(const QString& account, const QString& password);
    void Remove(const QString& account);

    // The service name entries are filed under.
    static QString Service();
};
