// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "platform/CredentialStore.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QMutex>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <memory>

#if defined(Q_OS_LINUX)
#include <dlfcn.h>
#endif

namespace {
const QString kServiceName = QStringLiteral("velmora");
const QString kTestServiceName = QStringLiteral("velmora-test");

// Every credential store job of the process runs on this one thread: reading and writing go over D-Bus, with the
// store's key exchange and the loading of its client library, none of which should hold up the windows (the start
// reads the sign-in while the first window is being built). qtkeychain queues all jobs of a process on one executor,
// which must keep to one thread, so the thread lives until the application object goes.
QThread *g_jobThread = nullptr;
QObject *g_jobContext = nullptr;

void stopJobThread()
{
    if (!g_jobThread)
        return;
    g_jobThread->quit();
    g_jobThread->wait();
    delete g_jobContext;
    delete g_jobThread;
    g_jobContext = nullptr;
    g_jobThread = nullptr;
}

void configure(QKeychain::Job *job, const QString &key)
{
    job->setKey(key);
    job->setAutoDelete(true);
    // Never let qtkeychain write the secret to a plaintext settings file when no credential store is there.
    job->setInsecureFallback(false);
}
} // namespace

QObject *CredentialStore::jobThreadContext()
{
    if (!g_jobThread) {
        g_jobThread = new QThread;
        g_jobThread->setObjectName(QStringLiteral("credentials"));
        g_jobContext = new QObject;
        g_jobContext->moveToThread(g_jobThread);
        g_jobThread->start();
        qAddPostRoutine(stopJobThread);
    }
    return g_jobContext;
}

void CredentialStore::preloadBackend()
{
#if defined(Q_OS_LINUX)
    // qtkeychain reaches the Secret Service through libsecret, which it opens by name at its first job. Opened here,
    // the library with its GLib and GIO dependencies is mapped and relocated once and stays (it is never closed).
    dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_NODELETE);
#endif
}

QString CredentialStore::defaultServiceName()
{
    return QStandardPaths::isTestModeEnabled() ? kTestServiceName : kServiceName;
}

// Carries a job's outcome back to the store's thread while the store exists. The job thread posts under the lock;
// the store clears `store` under the lock when it goes, so nothing is posted to it after that.
struct CredentialStore::Relay {
    QMutex mutex;
    CredentialStore *store = nullptr;
};

CredentialStore::CredentialStore(QString service, QObject *parent)
    : QObject(parent), m_service(std::move(service)), m_relay(std::make_shared<Relay>())
{
    m_relay->store = this;
}

CredentialStore::~CredentialStore()
{
    // A change under way still reaches the credential store; only its answer is dropped.
    const QMutexLocker lock(&m_relay->mutex);
    m_relay->store = nullptr;
}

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
        startJob(Operation::Read, key, {}, [this, key, generation, finishOne](const Outcome &outcome) {
            const bool current = m_generation.value(key) == generation;
            if (outcome.error == QKeychain::NoError) {
                if (current) {
                    // An empty item is a stored empty text, not a missing one.
                    m_values.insert(key, outcome.text.isNull() ? QString(QLatin1String("")) : outcome.text);
                }
            } else if (outcome.error == QKeychain::EntryNotFound) {
                if (current)
                    m_values.remove(key);
            } else {
                markUnavailable(outcome.errorString);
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
    startJob(Operation::Write, key, value, [this, done](const Outcome &outcome) {
        const bool ok = outcome.error == QKeychain::NoError;
        if (!ok)
            markUnavailable(outcome.errorString);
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
    startJob(Operation::Remove, key, {}, [this, done](const Outcome &outcome) {
        const bool ok = outcome.error == QKeychain::NoError || outcome.error == QKeychain::EntryNotFound;
        if (!ok)
            markUnavailable(outcome.errorString);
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

void CredentialStore::startJob(Operation operation, const QString &key, const QString &text,
                               std::function<void(const Outcome &)> finished)
{
    ++m_pendingJobs;
    auto deliver = [this, finished = std::move(finished)](const Outcome &outcome) {
        finished(outcome);
        if (--m_pendingJobs == 0)
            emit pendingJobsFinished();
    };
    // The job is made, run and deleted on the job thread; its outcome is copied and handed back to this thread.
    QMetaObject::invokeMethod(jobThreadContext(), [relay = m_relay, service = m_service, operation, key, text,
                                                   deliver = std::move(deliver)]() mutable {
        QKeychain::Job *job = nullptr;
        switch (operation) {
        case Operation::Read:
            job = new QKeychain::ReadPasswordJob(service);
            break;
        case Operation::Write: {
            auto *write = new QKeychain::WritePasswordJob(service);
            write->setTextData(text);
            job = write;
            break;
        }
        case Operation::Remove:
            job = new QKeychain::DeletePasswordJob(service);
            break;
        }
        configure(job, key);
        QObject::connect(job, &QKeychain::Job::finished, job,
                         [relay, operation, deliver = std::move(deliver)](QKeychain::Job *done) mutable {
                             Outcome outcome{done->error(), done->errorString(), {}};
                             if (operation == Operation::Read && done->error() == QKeychain::NoError)
                                 outcome.text = static_cast<QKeychain::ReadPasswordJob *>(done)->textData();
                             const QMutexLocker lock(&relay->mutex);
                             if (relay->store)
                                 QMetaObject::invokeMethod(
                                     relay->store,
                                     [deliver = std::move(deliver), outcome = std::move(outcome)] { deliver(outcome); },
                                     Qt::QueuedConnection);
                         });
        job->start();
    });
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
