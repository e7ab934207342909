// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "platform/UserDefaults.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

// The instance is built on the first call and destroyed at process exit, where its destructor
// closes the settings file.
UserDefaults &UserDefaults::standard()
{
    static UserDefaults instance;
    return instance;
}

UserDefaults::UserDefaults() = default;

// Deleting the QSettings object writes out changes still pending; the pointer stays null when the
// store was never used.
UserDefaults::~UserDefaults()
{
    delete m_settings;
}

// Const because the readers go through it too, which is why m_settings is mutable.
QSettings *UserDefaults::settings() const
{
    if (!m_settings) {
        // Resolved on first use, so a test that turns on QStandardPaths' test mode first gets its own file.
        const QString dir =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/velmora");
        QDir().mkpath(dir);
        m_settings = new QSettings(dir + QStringLiteral("/defaults.ini"), QSettings::IniFormat);
    }
    return m_settings;
}

QVariant UserDefaults::value(const QString &key, const QVariant &fallback) const
{
    return settings()->value(key, fallback);
}

// The fallback stands in only for a missing key: a stored value that has no string form, such as a
// list of several entries, comes back as an empty string.
QString UserDefaults::string(const QString &key, const QString &fallback) const
{
    return settings()->value(key, fallback).toString();
}

bool UserDefaults::contains(const QString &key) const
{
    return settings()->contains(key);
}

void UserDefaults::setValue(const QString &key, const QVariant &value)
{
    settings()->setValue(key, value);
}

void UserDefaults::remove(const QString &key)
{
    settings()->remove(key);
}

void UserDefaults::clear()
{
    settings()->clear();
    settings()->sync();
}

// Also picks up what another process has written to the file meanwhile.
void UserDefaults::sync()
{
    settings()->sync();
}
