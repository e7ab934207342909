// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "content/slides/SlidePageImages.h"

#include "content/slides/SlideSync.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {

constexpr int kCacheKiB = 256 * 1024; // decoded images kept, in KiB
constexpr int kTransferTimeoutMs = 20000;

} // namespace

SlidePageImages *SlidePageImages::shared()
{
    static QPointer<SlidePageImages> images;
    if (!images)
        images = new SlidePageImages(qApp);
    return images;
}

SlidePageImages::SlidePageImages(QObject *parent) : QObject(parent), m_network(new QNetworkAccessManager(this))
{
    m_cache.setMaxCost(kCacheKiB);
}

void SlidePageImages::insert(const QString &url, const QImage &image)
{
    m_cache.insert(url, new QImage(image), std::max<int>(1, static_cast<int>(image.sizeInBytes() / 1024)));
}

void SlidePageImages::load(const QString &url, QObject *context, Loaded loaded)
{
    if (const QImage *image = m_cache.object(url)) {
        loaded(*image, QString());
        return;
    }
    if (!SlideSync::isFetchable(url)) {
        loaded(QImage(), tr("图片地址无效"));
        return;
    }
    auto &waiters = m_waiting[url];
    waiters.append({context, std::move(loaded)});
    if (waiters.size() > 1)
        return; // already on its way

    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(kTransferTimeoutMs);
    QNetworkReply *reply = m_network->get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > kMaxImageBytes || total > kMaxImageBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            finish(url, QImage(), reply->errorString());
            return;
        }
        QByteArray data = reply->read(kMaxImageBytes + 1);
        if (data.size() > kMaxImageBytes) {
            finish(url, QImage(), tr("图片过大"));
            return;
        }
        QBuffer buffer(&data);
        QImageReader reader(&buffer);
        const QSize size = reader.size();
        if (size.isValid() && qint64(size.width()) * size.height() > kMaxImagePixels) {
            finish(url, QImage(), tr("图片过大"));
            return;
        }
        const QImage image = reader.read();
        if (image.isNull()) {
            finish(url, QImage(), reader.errorString());
            return;
        }
        insert(url, image);
        finish(url, image, QString());
    });
}

void SlidePageImages::finish(const QString &url, const QImage &image, const QString &error)
{
    const QList<Waiter> waiters = m_waiting.take(url);
    for (const Waiter &w : waiters)
        if (w.context)
            w.loaded(image, error);
}
