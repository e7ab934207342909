// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "platform/PageValueStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

constexpr qint64 kMaxFileBytes = PageValueStore::kMaxKeys * (PageValueStore::kMaxValueBytes + 1024);

} // namespace

PageValueStore &PageValueStore::shared()
{
    static PageValueStore store;
    return store;
}

QString PageValueStore::filePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/page-values.json");
}

void PageValueStore::reload()
{
    m_loaded = false;
    m_values = {};
}

void PageValueStore::load() const
{
    if (m_loaded)
        return;
    m_loaded = true;
    QFile file(filePath());
    if (file.size() > kMaxFileBytes || !file.open(QIODevice::ReadOnly))
        return;
    m_values = QJsonDocument::fromJson(file.readAll()).object();
}

bool PageValueStore::save() const
{
    const QString path = filePath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(m_values).toJson(QJsonDocument::Compact));
    if (!file.commit())
        return false;
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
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
    return save();
}
