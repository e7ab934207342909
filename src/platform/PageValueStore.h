// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The values that web pages store through the script bridge: a key-value store of its own, kept across runs in a
// file of the application's data folder that only the user may read (never the user defaults, so that no page can
// read or replace an application key). Values are JSON values; keys and values are bounded in size, and so is the
// number of keys.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

class PageValueStore {
public:
    static constexpr qsizetype kMaxKeyChars = 256;
    static constexpr qsizetype kMaxValueBytes = 64 * 1024;
    static constexpr qsizetype kMaxKeys = 512;

    static PageValueStore &shared();

    // Undefined when nothing is stored under the key.
    [[nodiscard]] QJsonValue value(const QString &key) const;
    // False (nothing stored) for an empty or too long key, a too large value, or a new key over the limit.
    bool setValue(const QString &key, const QJsonValue &value);
    // The store's file.
    [[nodiscard]] static QString filePath();
    // Forgets what was read, so the next use reads the file again (tests).
    void reload();

private:
    PageValueStore() = default;
    void load() const;
    bool save() const;

    mutable QJsonObject m_values;
    mutable bool m_loaded = false;
};
