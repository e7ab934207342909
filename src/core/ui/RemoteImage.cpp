// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/ui/RemoteImage.h"

#include "core/ui/ImageCatalogue.h"

#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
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

} // namespace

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
