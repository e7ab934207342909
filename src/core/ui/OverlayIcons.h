// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The small status images of the overlays, drawn in code: "success" (a tick in a ring) and "error" (a cross in
// a ring), white on transparent.

#include <QPixmap>
#include <QString>

namespace OverlayIcons {
// The image of that name at the size (device-independent pixels); a null pixmap for an unknown name.
[[nodiscard]] QPixmap image(const QString &name, int size);
} // namespace OverlayIcons
