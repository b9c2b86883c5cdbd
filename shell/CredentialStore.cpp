/*
 * Wraps QtKeychain read, write and delete jobs under one service name, with the account as the
 * key. Load and Probe answer through callbacks whose context object is guarded, while Save and
 * Remove start a job and report nothing. Probe runs one test read and keeps the result in
 * availability_. Callers that arrive while that read runs are queued, so one job answers them all.
 */
#include "CredentialStore.h"

#include <qt6keychain/keychain.h>

using namespace Qt::StringLiterals;

TCredentialStore::TCredentialStore(QObject* parent) : QObject(parent) {}

QString TCredentialStore::Service() {
    return u"Zentaro"_s;
}

void TCredentialStore::Load(const QString& account, QObject* context,
                            std::function<void(const QString&)> done) {
    // An empty account has no entry, so done runs at once, synchronously, with empty text and no
    // job.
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
        // Any error, including a missing entry, gives empty text, so the caller cannot tell an
        // absent password from an unreachable store.
        done(job->error() == QKeychain::NoError ? job->textData() : QString());
    });
    job->start();
}

void TCredentialStore::Probe(QObject* context, std::function<void(bool)> done) {
    if (availability_ != TAvailability::Unknown) {
        done(availability_ == TAvailability::Available);
        return;
    }
    // Each caller is queued first; only the first one starts a job, and later callers wait for its
    // answer.
    waiting_.emplace_back(context, std::move(done));
    if (probing_) return;
    probing_ = true;
    auto* job = new QKeychain::ReadPasswordJob(Service(), this);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(u"zentaro-probe"_s);
    connect(job, &QKeychain::Job::finished, this, [this, job] {
        // A missing entry still means the store answered.
        const QKeychain::Error e = job->error();
        const bool ok = e == QKeychain::NoError || e == QKeychain::EntryNotFound;
        availability_ = ok ? TAvailability::Available : TAvailability::Unavailable;
        probing_ = false;
        // The list is moved out before the callbacks run, so a callback that calls Probe again
        // finds the cached answer and does not touch the list being walked.
        auto waiting = std::move(waiting_);
        waiting_.clear();
        for (auto& [guard, callback] : waiting) {
            // Callers whose context has been destroyed are skipped.
            if (guard) callback(ok);
        }
    });
    job->start();
}

void TCredentialStore::Save(const QString& account, const QString& password) {
    // An empty account is ignored; neither Save nor Remove reports success or failure.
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
