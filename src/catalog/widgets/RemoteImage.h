// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Covers and avatars: a label shows its placeholder at once and the image when it has loaded over http(s). An
// image that does not load (larger than 8 MB, or idle for 20 s) leaves the placeholder.

#include <QPixmap>
#include <QString>

class QLabel;

namespace RemoteImage {

// "defaultImage" (covers) and "defaultAvatar" (avatars), drawn in code.
[[nodiscard]] QPixmap defaultImage(const QSize &size);
[[nodiscard]] QPixmap defaultAvatar(const QSize &size);

// Shows `placeholder` in `label`, then the image at `address` scaled to the label when it arrives. Addresses
// other than http(s) are not fetched.
void load(QLabel *label, const QString &address, const QPixmap &placeholder);

} // namespace RemoteImage
