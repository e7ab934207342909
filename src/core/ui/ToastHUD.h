// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Toasts and progress messages on the transient progress overlay: a toast shows an icon and a text and hides
// itself after 1.2 s; a progress message dims the view and stays until hidden. Without a view they go to the
// active window, else to the top-level window shown last.

#include <QString>

class QWidget;
class ProgressOverlay;

class ToastHUD {
public:
    ToastHUD() = delete;

    // Toast with the icon "success" / "error".
    static ProgressOverlay *showSuccess(const QString &text, QWidget *view = nullptr);
    static ProgressOverlay *showError(const QString &text, QWidget *view = nullptr);
    // Toast with the named icon (28 x 28) over the view; hidden, animated, after 1.2 s.
    static ProgressOverlay *show(const QString &text, const QString &iconName, QWidget *view = nullptr);
    // Progress message with a dimmed background; stays until hidden.
    static ProgressOverlay *showMessage(const QString &text, QWidget *view = nullptr);
    // Hides, animated, the progress overlay on the view (on the default view when none is given).
    static void hideHUD();
    static void hideHUDForView(QWidget *view);

    // How long a toast stays before it hides (1.2 s; tests shorten it).
    static void setHideAfterMs(int ms);
    [[nodiscard]] static int hideAfterMs();

    // Where an overlay without a view goes: the active window, else the visible top-level window shown last.
    [[nodiscard]] static QWidget *defaultView();
};
