// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// Whether this desktop lets single windows be shared: an X11 one, which Qt's windowing system is connected to. The
// list of windows and their pictures are read by the audio/video module (WindowSources_linux.cpp), which alone links
// the X libraries for them.
#include "platform/av/WindowSources.h"

#include <QGuiApplication>

namespace av {

bool canCaptureWindows()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 && x11->connection();
}

} // namespace av
