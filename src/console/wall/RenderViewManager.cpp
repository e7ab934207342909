// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/wall/RenderViewManager.h"

// Builds each stream's code from user id and kind, and places every new render view by the number
// requested before it; the count advances only after the request, so the first view gets the large
// frame.
RenderViewManager &RenderViewManager::shareInstance()
{
    static RenderViewManager registry;
    return registry;
}

QString RenderViewManager::codeUser(const QString &userId, int kind)
{
    switch (kind) {
    case int(av::LegacySrcType::Camera):
        return userId + QStringLiteral("_camera");
    case int(av::LegacySrcType::Screen):
        return userId + QStringLiteral("_screen");
    case int(av::LegacySrcType::Media):
        return userId + QStringLiteral("_media");
    default:
        return {};
    }
}

QRectF RenderViewManager::getRenderViewRect() const
{
    const int c = m_count;
    if (c == 0)
        return {25, 270, 620, 480};
    // Integer division fills columns of four that step to the left: counts 1 to 4 give x ≈ 511.7
    // and count 5 gives 358.3, while y runs 632.5, 515, 397.5, 750.
    const double x = 665 - ((c - 1) / 4 + 1) * 460.0 / 3;
    const double y = 750 - (c % 4) * 117.5;
    return {x, y, 430.0 / 3, 107.5};
}

QWidget *RenderViewManager::addVideoRenderView(av::LegacyAvStack &stack, QWidget *parent, const QString &userId,
                                               int kind)
{
    m_upVideoMembers.append(codeUser(userId, kind));
    QWidget *view =
        stack.frameDispatcher().addRenderView(parent, getRenderViewRect().toRect(), userId, av::LegacySrcType(kind));
    ++m_count;
    return view;
}
