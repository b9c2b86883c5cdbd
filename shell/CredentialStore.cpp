#include "CredentialStore.h"

#include <QPointer>
#include <qt6keychain/keychain.h>

using namespace Qt::StringLiterals;

TCredentialStore::TCredentialStore(QObject* parent) : QObject(parent) {}

QString TCredentialStore::Service() { return u"Zentaro"_s; }

void TCredentialStore::Load(const QString& account, QObject* context,
                            std::function<void(const QString&)> done) {
    if (account.isEmpty()) {
        done(QString());
        return;
    }
    auto* job = new QKeychain::ReadPasswordJob(Service(), this);
    job->setAutoDelete(true);
    // Never fall back to a plain settings file: that is what the store replaces.
    job->setInsecureFallback(false);
    job->setKey(account);
    QPointer<QObject> guard(context);
    connect(job, &QKeychain::Job::finished, context, [job, guard, done = std::move(done)] {
        if (!guard) return;
        done(job->error() == QKeychain::NoError ? job->textData() : QString());
    });
    job->start();
}

void TCredentialStore::Save(const QString& account, const QString& password) {
    if (account.isEmpty()) return;
    auto* job = new QKeychain::WritePasswordJob(Service(), this);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(account);
    job->setTextData(password);
    job->start();
}

void TCredentialStore::Remove(const QString& account) {
    if (account.isEmpty()) return;
    auto* job = new QKeychain::DeletePasswordJob(Service(), this);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(account);
    job->start();
}
