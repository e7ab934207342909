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

} // namespace av
