// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/ui/RemoteImage.h"

#include "core/settings/AppSettings.h"
#include "core/ui/ImageCatalogue.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QUrl>

namespace RemoteImage {
namespace {

// Fetches pictures over the network within limits on time, bytes and pixels, and hands them back
// through callbacks. fetchImage does the work; fetch drops the failures, load puts the result in a
// label, and RemotePictureCache adds a queue and a bounded store on top. The time-out and the
// common byte limit are shared variables read when a fetch starts, so changing them leaves running
// fetches alone.
int g_timeoutMs = kImageTimeoutMs;
qint64 g_maxBytes = kMaxImageBytes;

QNetworkAccessManager *manager()
{
    static auto *nam = new QNetworkAccessManager;
    return nam;
}

} // namespace

// A default-constructed size is invalid and becomes 48x48; 0x0 counts as valid and is passed on.
QPixmap defaultImage(const QSize &size)
{
    return ImageCatalogue::pixmap(QStringLiteral("defaultImage"), size.isValid() ? size : QSize(48, 48));
}

QPixmap defaultAvatar(const QSize &size)
{
    return ImageCatalogue::pixmap(QStringLiteral("defaultAvatar"), size.isValid() ? size : QSize(48, 48));
}

void setTimeout(int milliseconds)
{
    g_timeoutMs = milliseconds;
}

void setMaxBytes(qint64 bytes)
{
    g_maxBytes = bytes;
}

bool isFetchable(const QUrl &url)
{
    return AppSettings::isPrivateTransport(url);
}

// `done` may run before this returns, when the address is refused, so a caller must have its state
// ready first. It is not called if the context has gone by the time the reply finishes.
void fetchImage(const QString &address, QObject *context,
                std::function<void(const QImage &image, const QString &error)> done, qint64 maxBytes)
{
    // Strict parsing makes a malformed address invalid instead of correcting it.
    const QUrl url(address, QUrl::StrictMode);
    QPointer<QObject> guard(context);
    if (!isFetchable(url)) {
        done(QImage(), QCoreApplication::translate("RemoteImage", "图片地址无效"));
        return;
    }
    if (maxBytes <= 0)
        maxBytes = g_maxBytes;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(g_timeoutMs);
    QNetworkReply *reply = manager()->get(request);
    // An image larger than the limit is dropped as soon as that shows, before it fills memory: by its announced
    // length once the headers are in, or by what has arrived (progress signals are rate-limited, so a fast server
    // could deliver the whole body before the first one).
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBytes] {
        // Without a length header this reads 0 and passes, leaving the limit to the checks on
        // received data.
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > maxBytes)
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, maxBytes] {
        // Nothing is read before the reply finishes, so the bytes available are all that have
        // arrived.
        if (reply->bytesAvailable() > maxBytes)
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, maxBytes](qint64 received, qint64 total) {
        if (received > maxBytes || total > maxBytes)
            reply->abort();
    });
    // Connected to the reply, not to the context, so the reply is released even when the context
    // has gone. An abort above also ends here, as an error.
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, guard, maxBytes, done = std::move(done)] {
        reply->deleteLater();
        if (!guard)
            return;
        if (reply->error() != QNetworkReply::NoError) {
            done(QImage(), reply->errorString());
            return;
        }
        // One byte beyond the limit is enough to tell: with a limit of 1000, getting 1001 bytes
        // means the picture is too large.
        QByteArray data = reply->read(maxBytes + 1);
        if (data.size() > maxBytes) {
            done(QImage(), QCoreApplication::translate("RemoteImage", "图片过大"));
            return;
        }
        QBuffer buffer(&data);
        QImageReader reader(&buffer);
        const QSize size = reader.size();
        // The dimensions are checked before the pixels are decoded: 10000x7000 is 70,000,000,
        // above the limit of 67,108,864. The cast keeps the product from overflowing int.
        if (size.isValid() && qint64(size.width()) * size.height() > kMaxImagePixels) {
            done(QImage(), QCoreApplication::translate("RemoteImage", "图片过大"));
            return;
        }
        const QImage image = reader.read();
        done(image, image.isNull() ? reader.errorString() : QString());
    });
}

void fetch(const QString &address, QObject *context, std::function<void(const QPixmap &image)> loaded)
{
    fetchImage(address, context, [loaded = std::move(loaded)](const QImage &image, const QString &) {
        if (!image.isNull())
            loaded(QPixmap::fromImage(image));
    });
}

void load(QLabel *label, const QString &address, const QPixmap &placeholderPixmap)
{
    label->setPixmap(placeholderPixmap);
    // Marks which address the label now waits for, and must precede the fetch. If load is called
    // again with another address, the earlier result no longer matches and is ignored.
    label->setProperty("imageAddress", address);
    QPointer<QLabel> guard(label);
    fetch(address, label, [guard, address](const QPixmap &image) {
        // A label that was bound to another image meanwhile keeps what it shows.
        if (guard->property("imageAddress").toString() != address)
            return;
        // The picture covers the label's size at arrival: 400x200 for a 100x100 label becomes
        // 200x100. The label is the fetch's context, so it still exists here.
        guard->setPixmap(image.scaled(guard->size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    });
}

} // namespace RemoteImage

RemotePictureCache::RemotePictureCache(const QSize &size, int maxPictures, QObject *parent)
    : QObject(parent), m_size(size)
{
    // Each picture is inserted at the default cost of 1, so the maximum cost is a number of
    // pictures.
    m_pictures.setMaxCost(maxPictures);
}

std::optional<QPixmap> RemotePictureCache::picture(const QString &address)
{
    // Returns a copy, as the cache owns the stored pixmap and may evict it later.
    if (const QPixmap *cached = m_pictures.object(address))
        return *cached;
    if (address.isEmpty() || m_failed.contains(address) || m_fetching.contains(address))
        return std::nullopt;
    // Asking again moves a waiting address to the end, which is served first: with A, B, C queued,
    // asking for A gives B, C, A.
    m_queue.removeOne(address);
    m_queue.append(address);
    if (m_queue.size() > kMaxQueued)
        m_queue.removeFirst(); // asked longest ago: its row has most likely scrolled away
    startNext();
    return std::nullopt;
}

void RemotePictureCache::startNext()
{
    while (m_fetching.size() < kMaxFetches && !m_queue.isEmpty()) {
        const QString address = m_queue.takeLast();
        // Entered before the fetch starts, because a refused address calls back at once and
        // removes it. That callback also runs startNext within this loop, which then checks both
        // conditions again.
        m_fetching.insert(address);
        ++m_started;
        RemoteImage::fetchImage(address, this, [this, address](const QImage &image, const QString &) {
            m_fetching.remove(address);
            if (image.isNull()) {
                // At 512 failed addresses the set is emptied to bound its size, after which those
                // addresses can be fetched again.
                if (m_failed.size() >= 4 * kMaxQueued * kMaxFetches)
                    m_failed.clear();
                m_failed.insert(address);
            } else {
                m_pictures.insert(address, new QPixmap(QPixmap::fromImage(image.scaled(
                                               m_size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation))));
                // Emitted after the insertion, so a row repainted in response can find the picture
                // in the cache.
                emit loaded(address);
            }
            // The finished fetch has freed a place, so the next waiting address can start.
            startNext();
        });
    }
}
