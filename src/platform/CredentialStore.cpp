// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "platform/CredentialStore.h"

#include <QDebug>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <memory>

namespace {
const QString kServiceName = QStringLiteral("velmora");
const QString kTestServiceName = QStringLiteral("velmora-test");

void configure(QKeychain::Job *job, const QString &key)
{
    job->setKey(key);
    job->setAutoDelete(true);
    // Never let qtkeychain write the secret to a plaintext settings file when no credential store is there.
    job->setInsecureFallback(false);
}
} // namespace

QString CredentialStore::defaultServiceName()
{
    return QStandardPaths::isTestModeEnabled() ? kTestServiceName : kServiceName;
}

CredentialStore::CredentialStore(QString service, QObject *parent) : QObject(parent), m_service(std::move(service))
{ }

CredentialStore::~CredentialStore() = default;

void CredentialStore::load(const QStringList &keys, std::function<void()> done)
{
    auto remaining = std::make_shared<int>(int(keys.size()));
    auto finishOne = [remaining, done] {
        if (--*remaining == 0 && done)
            done();
    };
    if (!m_available || keys.isEmpty()) {
        QTimer::singleShot(0, this, [done] {
            if (done)
                done();
        });
        return;
    }
    for (const QString &key : keys) {
        const quint64 generation = m_generation.value(key);
        auto *job = new QKeychain::ReadPasswordJob(m_service, this);
        configure(job, key);
        startJob(job, [this, key, generation, finishOne](QKeychain::Job *finished) {
            const bool current = m_generation.value(key) == generation;
            if (finished->error() == QKeychain::NoError) {
                if (current) {
                    // An empty item is a stored empty text, not a missing one.
                    const QString text = static_cast<QKeychain::ReadPasswordJob *>(finished)->textData();
                    m_values.insert(key, text.isNull() ? QString(QLatin1String("")) : text);
                }
            } else if (finished->error() == QKeychain::EntryNotFound) {
                if (current)
                    m_values.remove(key);
            } else {
                markUnavailable(finished->errorString());
            }
            finishOne();
        });
    }
}

std::optional<QString> CredentialStore::value(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    return *it;
}

void CredentialStore::write(const QString &key, const QString &value, std::function<void(bool)> done)
{
    ++m_generation[key];
    m_values.insert(key, value.isNull() ? QString(QLatin1String("")) : value);
    if (!m_available) {
        if (done)
            QTimer::singleShot(0, this, [done] { done(false); });
        return;
    }
    auto *job = new QKeychain::WritePasswordJob(m_service, this);
    configure(job, key);
    job->setTextData(value);
    startJob(job, [this, done](QKeychain::Job *finished) {
        const bool ok = finished->error() == QKeychain::NoError;
        if (!ok)
            markUnavailable(finished->errorString());
        if (done)
            done(ok);
    });
}

void CredentialStore::remove(const QString &key, std::function<void(bool)> done)
{
    ++m_generation[key];
    m_values.remove(key);
    if (!m_available) {
        if (done)
            QTimer::singleShot(0, this, [done] { done(false); });
        return;
    }
    auto *job = new QKeychain::DeletePasswordJob(m_service, this);
    configure(job, key);
    startJob(job, [this, done](QKeychain::Job *finished) {
        const bool ok = finished->error() == QKeychain::NoError || finished->error() == QKeychain::EntryNotFound;
        if (!ok)
            markUnavailable(finished->errorString());
        if (done)
            done(ok);
    });
}

bool CredentialStore::waitForPendingJobs(int timeoutMs)
{
    if (m_pendingJobs == 0)
        return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &CredentialStore::pendingJobsFinished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    loop.exec();
    return m_pendingJobs == 0;
}

void CredentialStore::startJob(QKeychain::Job *job, std::function<void(QKeychain::Job *)> finished)
{
    ++m_pendingJobs;
    connect(job, &QKeychain::Job::finished, this, [this, finished = std::move(finished)](QKeychain::Job *j) {
        finished(j);
        if (--m_pendingJobs == 0)
            emit pendingJobsFinished();
    });
    job->start();
}

void CredentialStore::markUnavailable(const QString &reason)
{
    m_available = false;
    if (m_warned)
        return;
    m_warned = true;
    // The reason comes from the store's backend and never holds a secret.
    qWarning().noquote() << "The system credential store cannot be used (" + reason
                                + "); sign-in data is kept in memory for this run only.";
}
