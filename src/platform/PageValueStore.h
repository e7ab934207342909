// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The values that web pages store through the script bridge: a key-value store of its own, kept across runs in a
// file of the application's data folder that only the user may read (never the user defaults, so that no page can
// read or replace an application key). Values are JSON values; keys and values are bounded in size, and so is the
// number of keys.
//
// Changes are saved together: the first change starts a short delay, and the file is written once at its end with
// every change made meanwhile; quitting the application (or flush()) writes what is still unsaved. The file is
// created readable by the user alone from its first byte and replaces the old one in one step.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

class PageValueStore {
public:
    static constexpr qsizetype kMaxKeyChars = 256;
    static constexpr qsizetype kMaxValueBytes = 64 * 1024;
    static constexpr qsizetype kMaxKeys = 512;
    // The delay from a change to the write that saves it.
    static constexpr int kSaveDelayMs = 500;

    static PageValueStore &shared();

    // Undefined when nothing is stored under the key.
    [[nodiscard]] QJsonValue value(const QString &key) const;
    // False (nothing stored) for an empty or too long key, a too large value, or a new key over the limit. The value
    // is saved with the next write.
    bool setValue(const QString &key, const QJsonValue &value);
    // Writes unsaved changes now; false when the file could not be written.
    bool flush();
    // The store's file.
    [[nodiscard]] static QString filePath();
    // Writes what is unsaved and forgets what was read, so the next use reads the file again (tests).
    void reload();
    // Writes of the file so far (tests).
    [[nodiscard]] int writeCount() const { return m_writes; }

private:
    PageValueStore() = default;
    ~PageValueStore();
    void load() const;
    void scheduleSave();

    mutable QJsonObject m_values;
    mutable bool m_loaded = false;
    mutable QString m_path; // fixed when first read, so that a write at exit needs no application object
    bool m_dirty = false;
    bool m_saveScheduled = false;
    bool m_quitHooked = false;
    int m_writes = 0;
};
