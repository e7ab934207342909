// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Page images of the slide show, fetched by the common picture rule (RemoteImage) and kept decoded in a memory cache
// by URL, so that a page shown again (or preloaded as the next page) is neither fetched nor decoded again. Loads of
// the same URL share one fetch. Images are bounded in bytes and in pixels.

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>

#include <functional>

class SlidePageImages : public QObject {
    Q_OBJECT
public:
    using Loaded = std::function<void(const QImage &image, const QString &error)>;

    static constexpr qint64 kMaxImageBytes = 32 * 1024 * 1024;

    // The images of the whole application.
    static SlidePageImages *shared();

    explicit SlidePageImages(QObject *parent = nullptr);

    // The decoded image when cached.
    [[nodiscard]] const QImage *cached(const QString &url) const { return m_cache.object(url); }
    // Hands the image (or an error text) to `loaded` unless `context` has gone; at once when cached.
    void load(const QString &url, QObject *context, Loaded loaded);
    // Puts an image in the cache (tests and benchmarks).
    void insert(const QString &url, const QImage &image);
    void clear() { m_cache.clear(); }

private:
    struct Waiter {
        QPointer<QObject> context;
        Loaded loaded;
    };
    void finish(const QString &url, const QImage &image, const QString &error);

    QCache<QString, QImage> m_cache;
    QHash<QString, QList<Waiter>> m_waiting;
};
