// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "platform/PageValueStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

constexpr qint64 kMaxFileBytes = PageValueStore::kMaxKeys * (PageValueStore::kMaxValueBytes + 1024);

// Writes the bytes to a new file beside `path`, made readable by the user alone when it is created, and puts it in
// place of `path` in one rename: nobody ever sees a partly written file or one with wider permissions.
bool writePrivately(const QString &path, const QByteArray &bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    const QString temporary = path + QStringLiteral(".new");
    QFile::remove(temporary); // left by a run that ended while writing
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    const bool written = file.write(bytes) == bytes.size() && file.flush() && ::fsync(file.handle()) == 0;
    file.close();
    if (!written || std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

} // namespace

PageValueStore &PageValueStore::shared()
{
    static PageValueStore store;
    return store;
}

PageValueStore::~PageValueStore()
{
    // Values changed after the application object has gone (or without one) are not lost either.
    flush();
}

QString PageValueStore::filePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/page-values.json");
}

void PageValueStore::reload()
{
    flush();
    m_loaded = false;
    m_values = {};
    m_path.clear();
}

void PageValueStore::load() const
{
    if (m_loaded)
        return;
    m_loaded = true;
    m_path = filePath();
    QFile file(m_path);
    if (file.size() > kMaxFileBytes || !file.open(QIODevice::ReadOnly))
        return;
    m_values = QJsonDocument::fromJson(file.readAll()).object();
}

bool PageValueStore::flush()
{
    if (!m_dirty)
        return true;
    if (!writePrivately(m_path, QJsonDocument(m_values).toJson(QJsonDocument::Compact)))
        return false;
    m_dirty = false;
    ++m_writes;
    return true;
}

void PageValueStore::scheduleSave()
{
    m_dirty = true;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return; // written when the store goes
    if (!m_quitHooked) {
        m_quitHooked = true;
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [this] { flush(); });
    }
    if (m_saveScheduled)
        return;
    m_saveScheduled = true;
    QTimer::singleShot(kSaveDelayMs, app, [this] {
        m_saveScheduled = false;
        flush();
    });
}

QJsonValue PageValueStore::value(const QString &key) const
{
    load();
    return m_values.contains(key) ? m_values.value(key) : QJsonValue(QJsonValue::Undefined);
}

bool PageValueStore::setValue(const QString &key, const QJsonValue &value)
{
    load();
    if (key.isEmpty() || key.size() > kMaxKeyChars || value.isUndefined())
        return false;
    const QByteArray bytes = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    if (bytes.size() > kMaxValueBytes || (!m_values.contains(key) && m_values.size() >= kMaxKeys))
        return false;
    m_values.insert(key, value);
    scheduleSave();
    return true;
}
