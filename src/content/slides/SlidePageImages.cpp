// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "content/slides/SlidePageImages.h"

#include "content/slides/SlideSync.h"
#include "core/ui/RemoteImage.h"

#include <QCoreApplication>

namespace {

// Answers requests for page images from a memory cache keyed by URL, and from the network on a
// miss. The first request for a URL starts the fetch and later ones join its list of waiters;
// finish then answers the whole list. A failed fetch is not cached, so the next load tries again.
constexpr int kCacheKiB = 256 * 1024; // decoded images kept, in KiB

} // namespace

SlidePageImages *SlidePageImages::shared()
{
    static QPointer<SlidePageImages> images;
    if (!images)
        images = new SlidePageImages(qApp);
    return images;
}

SlidePageImages::SlidePageImages(QObject *parent) : QObject(parent)
{
    m_cache.setMaxCost(kCacheKiB);
}

void SlidePageImages::insert(const QString &url, const QImage &image)
{
    // The cache owns the copy. A 1920x1080 image at 4 bytes a pixel costs 8100, and an image under
    // 1 KiB still costs 1.
    m_cache.insert(url, new QImage(image), std::max<int>(1, static_cast<int>(image.sizeInBytes() / 1024)));
}

void SlidePageImages::load(const QString &url, QObject *context, Loaded loaded)
{
    if (const QImage *image = m_cache.object(url)) {
        loaded(*image, QString());
        return;
    }
    if (!SlideSync::isWebUrl(url)) {
        loaded(QImage(), tr("图片地址无效"));
        return;
    }
    auto &waiters = m_waiting[url];
    waiters.append({context, std::move(loaded)});
    if (waiters.size() > 1)
        return; // already on its way
    // The common picture rule, with the page images' own byte limit.
    RemoteImage::fetchImage(
        url, this,
        [this, url](const QImage &image, const QString &error) {
            if (!image.isNull())
                insert(url, image);
            finish(url, image, error);
        },
        kMaxImageBytes);
}

void SlidePageImages::finish(const QString &url, const QImage &image, const QString &error)
{
    // Taken out before the calls, so a callback may load the same URL again without changing the
    // list being walked.
    const QList<Waiter> waiters = m_waiting.take(url);
    for (const Waiter &w : waiters)
        if (w.context)
            w.loaded(image, error);
}
