// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "platform/av/VideoViews.h"

#include "platform/av/MediaRoomSession.h"
#include "platform/av/VideoSurface.h"

#include <QWidget>

#include <algorithm>

namespace av {

namespace {

constexpr int kDemandCheckMs = 300;

// On screen: shown, in a window that is not minimised, and not wholly covered or clipped away.
bool onScreen(const VideoSurface *surface)
{
    return surface && surface->isVisible() && !surface->window()->isMinimized() && !surface->visibleRegion().isEmpty();
}

} // namespace

VideoViews::VideoViews(const std::function<void(const QImage &)> *localFrameHook, QObject *parent)
    : QObject(parent), m_localFrameHook(localFrameHook)
{
    m_demandTimer.setInterval(kDemandCheckMs);
    connect(&m_demandTimer, &QTimer::timeout, this, &VideoViews::updateDemand);
}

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
        connect(surface, &VideoSurface::shownChanged, this, &VideoViews::updateDemand);
        // Queued: the surface has gone from the views by the time this runs.
        connect(surface, &QObject::destroyed, this, &VideoViews::updateDemand, Qt::QueuedConnection);
    }
    m_views.insert(key, surface);
    surface->setFillMode(m_fillModes.value(key, FillMode::Fill));
    if (userId.isEmpty() && !share)
        surface->setTransform(m_localMirror, m_localRotation);
    updateDemand();
    return surface;
}

void VideoViews::unbindStream(const QString &userId, bool share)
{
    const QString key = keyFor(userId, share);
    for (const QPointer<VideoSurface> &surface : m_views.values(key))
        if (surface)
            surface->clear();
    m_views.remove(key);
    updateDemand();
}

VideoViews::Demand VideoViews::demandOf(const QString &key) const
{
    Demand demand;
    qint64 largest = 0;
    for (const QPointer<VideoSurface> &surface : m_views.values(key)) {
        if (!onScreen(surface))
            continue;
        demand.shown = true;
        QSize box = (QSizeF(surface->size()) * surface->devicePixelRatioF()).toSize();
        if (surface->quarterTurns() % 2)
            box.transpose(); // the frame is drawn turned: it is scaled before it is turned
        if (qint64(box.width()) * box.height() > largest) {
            largest = qint64(box.width()) * box.height();
            demand.box = box;
            demand.cover = surface->fillMode() == FillMode::Fill;
        }
    }
    if (!demand.shown) {
        // Frames that nobody shows keep their size: shown again, they come at once as they were.
        const Demand told = m_demands.value(key);
        demand.box = told.box;
        demand.cover = told.cover;
    }
    if (key == keyFor(QString(), false) && *m_localFrameHook)
        demand.box = QSize(); // the hook takes the camera's frames as they are
    return demand;
}

void VideoViews::updateDemand()
{
    QSet<QString> keys;
    for (auto it = m_views.cbegin(); it != m_views.cend(); ++it)
        keys.insert(it.key());
    for (auto it = m_demands.cbegin(); it != m_demands.cend(); ++it)
        keys.insert(it.key());
    bool localWanted = *m_localFrameHook != nullptr;
    for (const QString &key : std::as_const(keys)) {
        const Demand demand = demandOf(key);
        if (key == keyFor(QString(), false))
            localWanted |= demand.shown;
        const auto known = m_demands.constFind(key);
        if (known == m_demands.cend() || known.value() != demand) {
            m_demands.insert(key, demand);
            emit frameDemandChanged(key, demand);
        }
        if (!m_views.contains(key))
            m_demands.remove(key);
    }
    if (m_views.isEmpty())
        m_demandTimer.stop();
    else if (!m_demandTimer.isActive())
        m_demandTimer.start();
    if (localWanted == m_localWanted)
        return;
    m_localWanted = localWanted;
    emit localFramesWantedChanged(localWanted);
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
    updateDemand();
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
    updateDemand();
}

} // namespace av
