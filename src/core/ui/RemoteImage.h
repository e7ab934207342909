// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Covers and avatars: a label shows its placeholder at once and the image when it has loaded over http(s). An
// image that does not load (too large, or stalled) leaves the placeholder.

#include <QPixmap>
#include <QString>

#include <functional>

class QLabel;
class QObject;

namespace RemoteImage {

// Largest image taken: a larger one is dropped as soon as its size shows.
inline constexpr qint64 kMaxImageBytes = 8 * 1024 * 1024;
// An image that moves no data for this long is given up.
inline constexpr int kImageTimeoutMs = 20000;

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

// Fetches the image at an http(s) address and hands it to `loaded` unless `context` has gone meanwhile. Nothing is
// handed over for other addresses or an image that does not load.
void fetch(const QString &address, QObject *context, std::function<void(const QPixmap &image)> loaded);

} // namespace RemoteImage
