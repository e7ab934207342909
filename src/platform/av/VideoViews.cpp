// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "platform/av/VideoViews.h"

#include "platform/av/RoomSession.h"
#include "platform/av/VideoSurface.h"

#include <QWidget>

#include <algorithm>

namespace av {

VideoViews::VideoViews(const std::function<void(const QImage &)> *localFrameHook, QObject *parent)
    : QObject(parent), m_localFrameHook(localFrameHook)
{ }

VideoViews::~VideoViews() = default;

void VideoViews::forgetFirstFrame(const QString &key)
{
    m_firstFrameSeen.remove(key);
}

VideoSurface *VideoViews::bindView(QWidget *view, const QString &userId, bool share)
{
    const QString key = keyFor(userId, share);
    auto *surface =
        view->findChild<VideoSurface *>(QLatin1String(VideoSurface::kObjectName), Qt::FindDirectChildrenOnly);
    if (surface) {
        for (auto it = m_views.begin(); it != m_views.end();)
            it = it.value() == surface ? m_views.erase(it) : std::next(it);
        surface->clear();
    } else {
        surface = new VideoSurface(view);
        connect(surface, &VideoSurface::shownChanged, this, &VideoViews::updateLocalDemand);
        // Queued: the surface has gone from the views by the time this runs.
        connect(surface, &QObject::destroyed, this, &VideoViews::updateLocalDemand, Qt::QueuedConnection);
    }
    m_views.insert(key, surface);
    surface->setFillMode(m_fillModes.value(key, FillMode::Fill));
    if (userId.isEmpty() && !share)
        surface->setTransform(m_localMirror, m_localRotation);
    updateLocalDemand();
    return surface;
}

void VideoViews::unbindStream(const QString &userId, bool share)
{
    const QString key = keyFor(userId, share);
    for (const QPointer<VideoSurface> &surface : m_views.values(key))
        if (surface)
            surface->clear();
    m_views.remove(key);
    updateLocalDemand();
}

void VideoViews::updateLocalDemand()
{
    bool wanted = *m_localFrameHook != nullptr;
    for (const QPointer<VideoSurface> &surface : m_views.values(keyFor(QString(), false)))
        wanted |= surface && surface->isVisible();
    if (wanted == m_localWanted)
        return;
    m_localWanted = wanted;
    emit localFramesWantedChanged(wanted);
}

void VideoViews::onFrame(const QString &key, const QImage &image)
{
    if (!m_firstFrameSeen.contains(key)) {
        m_firstFrameSeen.insert(key);
        const bool share = key.startsWith(QLatin1String("share:"));
        emit firstFrame(key.mid(key.indexOf(QLatin1Char(':')) + 1), share, image.size());
    }
    if (key == QLatin1String("cam:") && *m_localFrameHook)
        (*m_localFrameHook)(image);
    for (auto it = m_views.find(key); it != m_views.end() && it.key() == key;) {
        if (!it.value()) {
            it = m_views.erase(it); // the view was destroyed
            continue;
        }
        it.value()->setFrame(image);
        ++it;
    }
}

void VideoViews::setFillMode(const QString &key, FillMode mode)
{
    m_fillModes.insert(key, mode);
    for (const QPointer<VideoSurface> &surface : m_views.values(key))
        if (surface)
            surface->setFillMode(mode);
}

void VideoViews::setLocalViewMirror(bool mirror)
{
    m_localMirror = mirror;
    for (const QPointer<VideoSurface> &surface : m_views.values(keyFor(QString(), false)))
        if (surface)
            surface->setTransform(m_localMirror, m_localRotation);
}

void VideoViews::setLocalViewRotation(int rotation)
{
    m_localRotation = std::clamp(rotation, 0, 3);
    setLocalViewMirror(m_localMirror);
}

} // namespace av
