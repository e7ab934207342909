// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The views that show the streams: a surface in each bound widget, by stream key (a widget bound again leaves the
// stream it showed), each stream's fill mode, the local camera's mirror and rotation, and the first frame of each
// stream. A destroyed widget is simply unbound. Frames of the local camera are wanted only while one of its views is
// shown or the local frame hook is set; localFramesWanted() tells when that changes. For every stream the views tell
// what they want of its frames (frameDemandChanged): none while no view of it is on screen (hidden, covered, moved
// out of its window), else frames at the size of its largest view.

#include "platform/av/CloudAvClient.h"

#include <QHash>
#include <QImage>
#include <QMultiHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QTimer>

#include <functional>

namespace av {

class VideoSurface;

class VideoViews : public QObject {
    Q_OBJECT
public:
    // localFrameHook gets every frame of the local camera; it must outlive the views.
    explicit VideoViews(const std::function<void(const QImage &frame)> *localFrameHook, QObject *parent = nullptr);
    ~VideoViews() override;

    // "" is the local camera, otherwise a member's camera or (share) screen.
    VideoSurface *bindView(QWidget *view, const QString &userId, bool share);
    void unbindStream(const QString &userId, bool share);
    // A frame of the stream with that key (see keyFor()).
    void onFrame(const QString &key, const QImage &image);
    void setFillMode(const QString &key, FillMode mode);
    void setLocalViewMirror(bool mirror);
    // 0 to 3 quarter turns.
    void setLocalViewRotation(int rotation);
    // The stream went: its next frame counts as a first frame again.
    void forgetFirstFrame(const QString &key);
    [[nodiscard]] bool localFramesWanted() const { return m_localWanted; }

    struct Demand {
        bool shown = false; // a view of the stream is on screen
        QSize box; // the largest such view in device pixels (invalid: the frames as they are)
        bool cover = false; // the picture covers that view (cropped) instead of fitting into it
        bool operator==(const Demand &) const = default;
    };
    // What the views want now of the stream's frames.
    [[nodiscard]] Demand demandOf(const QString &key) const;
    // Looks again at every stream's views (after a view was shown, hidden, resized or moved).
    void updateDemand();

signals:
    void firstFrame(const QString &userId, bool share, QSize size);
    void localFramesWantedChanged(bool wanted);
    void frameDemandChanged(const QString &key, const av::VideoViews::Demand &demand);

private:
    const std::function<void(const QImage &)> *m_localFrameHook;
    QMultiHash<QString, QPointer<VideoSurface>> m_views;
    QHash<QString, FillMode> m_fillModes;
    QSet<QString> m_firstFrameSeen;
    QHash<QString, Demand> m_demands; // as last told
    QTimer m_demandTimer; // views move without telling their surfaces: looked at now and then
    bool m_localWanted = false;
    bool m_localMirror = false;
    int m_localRotation = 0;
};

} // namespace av
