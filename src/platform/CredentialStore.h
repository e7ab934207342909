// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Secrets kept in the system credential store (the Secret Service on Linux) through qtkeychain. The store's jobs run
// on a thread of their own while callers need their secrets at once, so the store keeps an in-memory copy: load()
// reads items into it, value() answers from it, write() and remove() change it at once and pass the change on in the
// background. Every answer is handled on the thread that made the store.
// There is never a plaintext fallback: without a working credential store the secrets live in memory for the run
// only, and one warning says so. Secret values are never logged.

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class CredentialStore : public QObject {
    Q_OBJECT
public:
    // The service name the items are kept under. "velmora"; "velmora-test" while QStandardPaths' test mode is on,
    // so tests never see a user's real items.
    [[nodiscard]] static QString defaultServiceName();

    // Loads the store's client library ahead of the first job (qtkeychain opens it on first use): the start does
    // this beside the application object. Safe from any thread; nothing happens where there is no such library.
    static void preloadBackend();

    explicit CredentialStore(QString service = defaultServiceName(), QObject *parent = nullptr);
    ~CredentialStore() override;

    [[nodiscard]] QString service() const { return m_service; }

    // Reads the items into the in-memory copy, then calls done on this object's thread (never before returning).
    // A key written or removed while its read is under way keeps the newer value.
    void load(const QStringList &keys, std::function<void()> done = {});

    // The in-memory value; none when the store holds no item for the key (or it was never loaded).
    [[nodiscard]] std::optional<QString> value(const QString &key) const;
    [[nodiscard]] bool contains(const QString &key) const { return m_values.contains(key); }

    // Change the copy at once and the store in the background. done (optional) learns whether the store took it.
    void write(const QString &key, const QString &value, std::function<void(bool stored)> done = {});
    void remove(const QString &key, std::function<void(bool removed)> done = {});

    // False once the credential store failed for a reason other than a missing item; from then on changes stay in
    // memory.
    [[nodiscard]] bool isAvailable() const { return m_available; }

    [[nodiscard]] bool hasPendingJobs() const { return m_pendingJobs > 0; }
    // Waits, running the event loop, until every started job has finished. For tests and the very end of the
    // process only: never call it from a callback path.
    bool waitForPendingJobs(int timeoutMs = 10000);

signals:
    void pendingJobsFinished();

private:
    enum class Operation { Read, Write, Remove };
    struct Outcome {
        int error = 0; // QKeychain::Error
        QString errorString;
        QString text;
    };
    struct Relay;

    static QObject *jobThreadContext();
    void startJob(Operation operation, const QString &key, const QString &text,
                  std::function<void(const Outcome &)> finished);
    void markUnavailable(const QString &reason);

    QString m_service;
    std::shared_ptr<Relay> m_relay;
    QHash<QString, QString> m_values;
    // Bumped by every write and remove: a read started before a change must not overwrite it.
    QHash<QString, quint64> m_generation;
    int m_pendingJobs = 0;
    bool m_available = true;
    bool m_warned = false;
};
