// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The user-defaults store: a few settings that outlive the process, kept by QSettings in the user's
// configuration folder. Tests switch QStandardPaths to its test mode first, so they never touch real settings.

#include <QString>
#include <QVariant>

class QSettings;

class UserDefaults {
public:
    static UserDefaults &standard();

    [[nodiscard]] QVariant value(const QString &key, const QVariant &fallback = {}) const;
    [[nodiscard]] QString string(const QString &key, const QString &fallback = {}) const;
    [[nodiscard]] bool contains(const QString &key) const;
    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);
    // Drops every key (tests); the file is written back at once.
    void clear();
    void sync();

private:
    UserDefaults();
    ~UserDefaults();
    QSettings *settings() const;
    mutable QSettings *m_settings = nullptr;
};
