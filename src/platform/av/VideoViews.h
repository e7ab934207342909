// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The views that show the streams: a surface in each bound widget, by stream key (a widget bound again leaves the
// stream it showed), each stream's fill mode, the local camera's mirror and rotation, and the first frame of each
// stream. A destroyed widget is simply unbound. Frames of the local camera are wanted only while one of its views is
// shown or the local frame hook is set; localFramesWanted() tells when that changes.

#include "platform/av/CloudAvClient.h"

#include <QHash>
#include <QImage>
#include <QMultiHash>
#include <QObject>
#include <QPointer>
#include <QSet>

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
    // Looks again whether the local camera's frames are wanted (after a view or the hook changed).
    void updateLocalDemand();
    [[nodiscard]] bool localFramesWanted() const { return m_localWanted; }

signals:
    void firstFrame(const QString &userId, bool share, QSize size);
    void localFramesWantedChanged(bool wanted);

private:
    const std::function<void(const QImage &)> *m_localFrameHook;
    QMultiHash<QString, QPointer<VideoSurface>> m_views;
    QHash<QString, FillMode> m_fillModes;
    QSet<QString> m_firstFrameSeen;
    bool m_localWanted = false;
    bool m_localMirror = false;
    int m_localRotation = 0;
};

} // namespace av
