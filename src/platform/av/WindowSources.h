// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The open application windows that a screen share can capture one by one. Only an X11 desktop lets one application
// list and read the windows of the others; on Wayland (and with no display server) there are none, and only whole
// screens can be offered.

#include "platform/av/CloudAvClient.h"

namespace av {

// Whether single windows can be listed and shared on this desktop.
[[nodiscard]] bool canCaptureWindows();

// The shown application windows the window manager lists, in its order: each as a source of kind Window with the
// window's title, its own icon (scaled into iconSize; null when it has none) and a thumbnail of its contents (scaled
// into thumbnailSize). The source id is the window's id, as the share's capture takes it (windowIdOf). Windows that
// are hidden or minimised, untitled, or not application windows (docks, desktops, menus) are left out. Empty where
// canCaptureWindows() is false.
[[nodiscard]] QList<ScreenCaptureSource> windowCaptureSources(QSize thumbnailSize, QSize iconSize);

// The window id a source of kind Window carries; 0 for any other source.
[[nodiscard]] quint64 windowIdOf(const ScreenCaptureSource &source);

// The pictures of one shared window, frame by frame, on a connection to the X server of its own (so the share's
// capture thread may read them while the application uses its own). A window partly off the screen goes on: the part
// on the screen is read anew, the rest stays as it last showed (black until it ever showed). Made and used by one
// thread at a time.
class WindowFrames {
public:
    explicit WindowFrames(quint64 window);
    ~WindowFrames();
    WindowFrames(const WindowFrames &) = delete;
    WindowFrames &operator=(const WindowFrames &) = delete;

    // The window's picture now, at the window's size (32-bit RGB). The last picture again while nothing of the
    // window can be read (wholly off the screen, unmapped for a moment); null when nothing was ever read (the window
    // is gone, or of another pixel layout, or there is no X server).
    [[nodiscard]] QImage next();

private:
    struct Connection;
    Connection *m_connection = nullptr;
    quint64 m_window = 0;
    QImage m_frame;
};

} // namespace av
