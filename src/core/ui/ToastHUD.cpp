// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/ui/ToastHUD.h"

#include "core/ui/ImageCatalogue.h"
#include "core/ui/ProgressOverlay.h"

#include <QApplication>
#include <QDebug>
#include <QLabel>
#include <QWidget>
#include <QWindow>

namespace {
constexpr int kToastIconSize = 28;
// Read each time show() schedules a hide, so a change through setHideAfterMs() applies to the
// toasts shown after it.
int gToastHideAfterMs = 1200;

// Popups, tool tips, tool windows and splash screens are top-level widgets too. The comparison is
// with the exact window type, so they fail it and defaultView() does not pick them as its
// fallback.
bool isOrdinaryWindow(const QWidget *widget)
{
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet;
}
} // namespace

// The active window is taken whatever its type; the type check applies only to the fallback
// search. Returns null when neither finds a window.
QWidget *ToastHUD::defaultView()
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    // The application's window list is in creation order; its top-level widgets are not, so map back.
    const QList<QWidget *> widgets = QApplication::topLevelWidgets();
    const QWindowList windows = QGuiApplication::topLevelWindows();
    // Walked from the back, newest first: with A, B and C created in that order and C hidden, B is
    // chosen.
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        if (!(*it)->isVisible())
            continue;
        for (QWidget *widget : widgets) {
            // A widget without a native window has a null handle and matches nothing here; a
            // window with no widget behind it is passed over in the same way.
            if (widget->windowHandle() == *it && widget->isVisible() && isOrdinaryWindow(widget))
                return widget;
        }
    }
    return nullptr;
}

ProgressOverlay *ToastHUD::showSuccess(const QString &text, QWidget *view)
{
    return show(text, QStringLiteral("success"), view);
}

ProgressOverlay *ToastHUD::showError(const QString &text, QWidget *view)
{
    return show(text, QStringLiteral("error"), view);
}

ProgressOverlay *ToastHUD::show(const QString &text, const QString &iconName, QWidget *view)
{
    QWidget *target = view ? view : defaultView();
    ProgressOverlay *overlay = ProgressOverlay::showHUDAddedTo(target, true);
    if (!overlay) {
        qWarning().noquote() << "Toast not shown: no window to show it on";
        return nullptr;
    }
    overlay->setLabelText(text);
    auto *icon = new QLabel;
    icon->setFixedSize(kToastIconSize, kToastIconSize);
    icon->setPixmap(ImageCatalogue::pixmap(iconName, QSize(kToastIconSize, kToastIconSize)));
    overlay->setCustomView(icon);
    overlay->setMode(ProgressOverlay::Mode::CustomView);
    // This delayed hide is what makes a toast end by itself. showMessage() schedules none, so its
    // caller has to end the message with hideHUD() or hideHUDForView().
    overlay->hideAnimated(true, gToastHideAfterMs);
    return overlay;
}

ProgressOverlay *ToastHUD::showMessage(const QString &text, QWidget *view)
{
    QWidget *target = view ? view : defaultView();
    ProgressOverlay *overlay = ProgressOverlay::showHUDAddedTo(target, true);
    if (!overlay) {
        qWarning().noquote() << "Progress message not shown: no window to show it on";
        return nullptr;
    }
    overlay->setLabelText(text);
    overlay->setDimBackground(true);
    return overlay;
}

void ToastHUD::hideHUD()
{
    hideHUDForView(nullptr);
}

// The default view is looked up again at this call, not remembered from the show call, so a
// message shown on a given view is to be hidden with that same view. Does nothing when no overlay
// is found.
void ToastHUD::hideHUDForView(QWidget *view)
{
    if (ProgressOverlay *overlay = ProgressOverlay::HUDForView(view ? view : defaultView()))
        overlay->hideAnimated(true);
}

void ToastHUD::setHideAfterMs(int ms)
{
    gToastHideAfterMs = ms;
}

int ToastHUD::hideAfterMs()
{
    return gToastHideAfterMs;
}
