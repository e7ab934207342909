// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The render views of the older stack's streams, one registry for the process: it hands out each stream's view at
// the next free place and remembers which streams it asked for. Main thread only.

#include "platform/av/LegacyAvStack.h"

#include <QRectF>
#include <QString>
#include <QStringList>

class QWidget;

class RenderViewManager {
public:
    static RenderViewManager &shareInstance();

    // "<user>_camera", "<user>_screen", "<user>_media"; empty for any other kind.
    [[nodiscard]] static QString codeUser(const QString &userId, int kind);
    // The first frame of the next render view; the tile re-places the view inside itself.
    [[nodiscard]] QRectF getRenderViewRect() const;
    // Asks the stack for the stream's view (parented to `parent`) and records the stream.
    QWidget *addVideoRenderView(av::LegacyAvStack &stack, QWidget *parent, const QString &userId, int kind);

    [[nodiscard]] int count() const { return m_count; }
    [[nodiscard]] const QStringList &upVideoMembers() const { return m_upVideoMembers; }

private:
    RenderViewManager() = default;

    int m_count = 0;
    QStringList m_upVideoMembers;
};
