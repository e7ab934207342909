// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/ui/ProgressOverlay.h"

#include "core/ui/OverlaySpinner.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Builds a panel with a spinner or custom view above a label, and runs its life from showing to
// deletion. showHUDAddedTo creates the overlay as a child of the view; hideAnimated marks it as
// hiding, waits, fades if asked and ends in finish, which deletes it. Both fades drive the one
// opacity effect and read the shared duration when they start, so a changed duration affects later
// fades only.
int gFadeMs = 200;
constexpr int kDimAlpha = 60;
constexpr int kPanelAlpha = 204; // 80 % black
constexpr int kPanelRadius = 5;
} // namespace

ProgressOverlay::ProgressOverlay(QWidget *parent) : OverlayWidget(parent)
{
    setObjectName(QStringLiteral("ProgressOverlay"));
    auto *center = new QVBoxLayout(this);
    center->setAlignment(Qt::AlignCenter);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("toastPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    // The #toastPanel selector confines the fill and rounded corners to the panel; a bare rule
    // would also reach its child widgets.
    m_panel->setStyleSheet(QStringLiteral("#toastPanel { background-color: rgba(0, 0, 0, %1); border-radius: %2px; }")
                               .arg(kPanelAlpha)
                               .arg(kPanelRadius));
    m_panel->setMaximumWidth(320);
    center->addWidget(m_panel, 0, Qt::AlignCenter);

    m_panelLayout = new QVBoxLayout(m_panel);
    m_panelLayout->setContentsMargins(20, 16, 20, 16);
    m_panelLayout->setSpacing(8);

    m_spinner = new OverlaySpinner(m_panel);
    m_spinner->setFixedSize(32, 32);
    m_panelLayout->addWidget(m_spinner, 0, Qt::AlignHCenter);

    m_label = new QLabel(m_panel);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_panelLayout->addWidget(m_label);

    // The effect sits on the overlay itself, so the dimming, the panel and its contents fade as
    // one.
    m_opacity = new QGraphicsOpacityEffect(this);
    m_opacity->setOpacity(1.0);
    setGraphicsEffect(m_opacity);
}

ProgressOverlay *ProgressOverlay::showHUDAddedTo(QWidget *view, bool animated)
{
    if (!view)
        return nullptr;
    auto *overlay = new ProgressOverlay(view);
    overlay->m_spinner->startAnimation();
    overlay->show();
    overlay->raise();
    if (animated) {
        // The animation has no start value and begins from the current opacity, so that has to be
        // 0 before it starts.
        overlay->m_opacity->setOpacity(0.0);
        auto *fade = new QPropertyAnimation(overlay->m_opacity, "opacity", overlay);
        fade->setDuration(gFadeMs);
        fade->setEndValue(1.0);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
    return overlay;
}

void ProgressOverlay::setFadeMs(int ms)
{
    gFadeMs = ms;
}

int ProgressOverlay::fadeMs()
{
    return gFadeMs;
}

ProgressOverlay *ProgressOverlay::HUDForView(QWidget *view)
{
    if (!view)
        return nullptr;
    // An overlay that is hiding remains a child until it is deleted, so it has to be skipped. The
    // search runs from the end of the child list and ignores overlays on nested views.
    const auto overlays = view->findChildren<ProgressOverlay *>(Qt::FindDirectChildrenOnly);
    for (auto it = overlays.crbegin(); it != overlays.crend(); ++it) {
        if (!(*it)->isHiding())
            return *it;
    }
    return nullptr;
}

void ProgressOverlay::setLabelText(const QString &text)
{
    m_label->setText(text);
}

QString ProgressOverlay::labelText() const
{
    return m_label->text();
}

void ProgressOverlay::setMode(Mode mode)
{
    m_mode = mode;
    const bool custom = mode == Mode::CustomView;
    // In custom-view mode with no view set, only the label remains visible.
    m_spinner->setVisible(!custom);
    if (custom)
        m_spinner->stopAnimation();
    else
        m_spinner->startAnimation();
    if (m_customView)
        m_customView->setVisible(custom);
}

void ProgressOverlay::setCustomView(QWidget *view)
{
    // Setting the same view again must stop here, since the next step deletes the view held so
    // far. A null view just removes the old one.
    if (m_customView == view)
        return;
    delete m_customView;
    m_customView = view;
    if (view) {
        view->setParent(m_panel);
        m_panelLayout->insertWidget(0, view, 0, Qt::AlignHCenter);
        // Reparenting hides a widget, so its visibility is set explicitly. Because it follows the
        // mode, setMode and setCustomView can be called in either order.
        view->setVisible(m_mode == Mode::CustomView);
    }
}

void ProgressOverlay::setDimBackground(bool dim)
{
    m_dimBackground = dim;
    update();
}

void ProgressOverlay::hideAnimated(bool animated, int afterMs)
{
    if (m_hiding)
        return;
    // Set before the delay runs, so HUDForView passes over this overlay at once and a second call,
    // even with a shorter delay, has no effect.
    m_hiding = true;
    // With the overlay as context, the timer call is dropped if the overlay is destroyed first.
    // Even a delay of 0 goes through the event loop.
    QTimer::singleShot(std::max(0, afterMs), this, [this, animated] {
        if (!animated) {
            finish();
            return;
        }
        auto *fade = new QPropertyAnimation(m_opacity, "opacity", this);
        fade->setDuration(gFadeMs);
        // Without a start value the fade begins at whatever opacity the overlay has by then.
        fade->setEndValue(0.0);
        connect(fade, &QPropertyAnimation::finished, this, &ProgressOverlay::finish);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

void ProgressOverlay::finish()
{
    m_spinner->stopAnimation();
    hide();
    // Deletion is deferred because this can run from the finished signal of a fade that is the
    // overlay's own child.
    deleteLater();
}

void ProgressOverlay::paintEvent(QPaintEvent * /*event*/)
{
    if (!m_dimBackground)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, kDimAlpha));
}
