// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Pictures named by addresses that come from outside (covers, avatars, gift pictures, slide pages), all fetched by
// one rule: https, or plain http to a loopback host only; redirects only within the host asked; a picture larger
// than the byte limit (as soon as that shows) or than kMaxImagePixels is dropped; a transfer that moves no data for
// the time-out is given up. A label shows its placeholder at once and the picture when it has loaded; a picture that
// does not load leaves the placeholder.

#include <QCache>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QObject;
class QUrl;

namespace RemoteImage {

// Largest image taken: a larger one is dropped as soon as its size shows.
inline constexpr qint64 kMaxImageBytes = 8 * 1024 * 1024;
// Largest picture decoded, in pixels.
inline constexpr qint64 kMaxImagePixels = 8192 * 8192;
// An image that moves no data for this long is given up.
inline constexpr int kImageTimeoutMs = 20000;

// Whether an address may be fetched at all.
[[nodiscard]] bool isFetchable(const QUrl &url);

// The catalogue's placeholders "defaultImage" (covers) and "defaultAvatar" (avatars) at the size.
[[nodiscard]] QPixmap defaultImage(const QSize &size);
[[nodiscard]] QPixmap defaultAvatar(const QSize &size);

// Shows `placeholder` in `label`, then the image at `address` scaled to the label when it arrives. Addresses
// other than http(s) are not fetched.
void load(QLabel *label, const QString &address, const QPixmap &placeholder);
// Changes the time-out of every image load from now on (tests shorten it).
void setTimeout(int milliseconds);
// Changes the largest image taken from now on (tests lower it).
void setMaxBytes(qint64 bytes);

// Fetches the picture at an address and hands it to `loaded` unless `context` has gone meanwhile. Nothing is handed
// over for an address the rule refuses or a picture that does not load.
void fetch(const QString &address, QObject *context, std::function<void(const QPixmap &image)> loaded);
// The same, decoded to an image, with a limit of its own in bytes (0: the common one); `done` gets the image or,
// when it did not load, a null image and the reason (at once for an address the rule refuses).
void fetchImage(const QString &address, QObject *context,
                std::function<void(const QImage &image, const QString &error)> done, qint64 maxBytes = 0);

} // namespace RemoteImage

// Pictures for the rows of a long list (gift tiles), fetched by the rule above only when a row asks, that is when it
// is painted: a few fetches at a time, the latest asked first, and a short queue, so that rows scrolled past are not
// fetched (they ask again when they show). The pictures kept are bounded; an address that failed is not asked again.
class RemotePictureCache : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxFetches = 4;
    static constexpr qsizetype kMaxQueued = 32;

    // Pictures are kept scaled to `size`, at most `maxPictures` of them.
    RemotePictureCache(const QSize &size, int maxPictures, QObject *parent = nullptr);

    // The picture when it has loaded; otherwise none, and its fetch is queued.
    [[nodiscard]] std::optional<QPixmap> picture(const QString &address);
    // Fetches started so far (tests and the benchmark).
    [[nodiscard]] int fetchesStarted() const { return m_started; }

signals:
    void loaded(const QString &address);

private:
    void startNext();

    QSize m_size;
    QCache<QString, QPixmap> m_pictures;
    QSet<QString> m_failed;
    QSet<QString> m_fetching;
    QList<QString> m_queue;
    int m_started = 0;
};
