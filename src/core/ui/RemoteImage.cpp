// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/ui/RemoteImage.h"

#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPointer>
#include <QUrl>

namespace RemoteImage {
namespace {

int g_timeoutMs = kImageTimeoutMs;
qint64 g_maxBytes = kMaxImageBytes;

QNetworkAccessManager *manager()
{
    static auto *nam = new QNetworkAccessManager;
    return nam;
}

QPixmap placeholder(const QSize &size, const QColor &colour, bool round)
{
    QPixmap pixmap(size.isValid() ? size : QSize(48, 48));
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    if (round)
        p.drawEllipse(pixmap.rect());
    else
        p.drawRect(pixmap.rect());
    return pixmap;
}

} // namespace

QPixmap defaultImage(const QSize &size)
{
    return placeholder(size, QColor(214, 218, 224), false);
}

QPixmap defaultAvatar(const QSize &size)
{
    return placeholder(size, QColor(160, 166, 176), true);
}

void setTimeout(int milliseconds)
{
    g_timeoutMs = milliseconds;
}

void setMaxBytes(qint64 bytes)
{
    g_maxBytes = bytes;
}

void fetch(const QString &address, QObject *context, std::function<void(const QPixmap &image)> loaded)
{
    const QUrl url(address);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return;
    QNetworkRequest request(url);
    request.setTransferTimeout(g_timeoutMs);
    QNetworkReply *reply = manager()->get(request);
    // An image larger than the limit is dropped as soon as that shows, before it fills memory.
    const qint64 maxBytes = g_maxBytes;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, maxBytes](qint64 done, qint64 total) {
        if (done > maxBytes || total > maxBytes)
            reply->abort();
    });
    QPointer<QObject> guard(context);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, guard, maxBytes, loaded = std::move(loaded)] {
        reply->deleteLater();
        if (!guard || reply->error() != QNetworkReply::NoError)
            return;
        // The progress is reported at most every few hundred milliseconds and once more after the end: a body too
        // large may be all in before the abort above could act. It is dropped, not shown cut to the limit.
        if (reply->bytesAvailable() > maxBytes
            || reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > maxBytes)
            return;
        QPixmap image;
        if (image.loadFromData(reply->read(maxBytes)))
            loaded(image);
    });
}

void load(QLabel *label, const QString &address, const QPixmap &placeholderPixmap)
{
    label->setPixmap(placeholderPixmap);
    label->setProperty("imageAddress", address);
    QPointer<QLabel> guard(label);
    fetch(address, label, [guard, address](const QPixmap &image) {
        // A label that was bound to another image meanwhile keeps what it shows.
        if (guard->property("imageAddress").toString() != address)
            return;
        guard->setPixmap(image.scaled(guard->size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    });
}

} // namespace RemoteImage
