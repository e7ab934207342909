// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/ui/HNQProgressHUD.h"

#include "core/ui/ImageCatalogue.h"
#include "core/ui/OverlaySpinner.h"

#include <QDebug>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Covers a view with a centred panel and keeps at most one such overlay as the shared one. The
// four show calls all go through present, which reuses the shared overlay or creates it, stamps it
// with a new generation and sets its text, icon and spinner. Messages other than progress also
// start a timer that dismisses the overlay if its generation is still the same. The view passed in
// matters only when no overlay is shown yet.
constexpr int kPanelGrey = 100;
constexpr int kPanelRadius = 10;
constexpr int kIconSize = 36;
constexpr int kPanelMinWidth = 140;
constexpr int kPanelMaxWidth = 320;
} // namespace

HNQProgressHUD::HNQProgressHUD(QWidget *parent) : OverlayWidget(parent)
{
    setObjectName(QStringLiteral("HNQProgressHUD"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    // The background view spans the overlay and keeps clicks from reaching what lies underneath.
    m_bjView = new QWidget(this);
    m_bjView->setObjectName(QStringLiteral("bjView"));
    outer->addWidget(m_bjView);
    auto *center = new QVBoxLayout(m_bjView);
    center->setAlignment(Qt::AlignCenter);

    m_hudView = new QWidget(m_bjView);
    m_hudView->setObjectName(QStringLiteral("hudView"));
    m_hudView->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the grey box and rounding to the panel itself; without it the child
    // widgets would take the rule too.
    m_hudView->setStyleSheet(QStringLiteral("#hudView { background-color: rgb(%1, %1, %1); border-radius: %2px; }")
                                 .arg(kPanelGrey)
                                 .arg(kPanelRadius));
    m_hudView->setMinimumWidth(kPanelMinWidth);
    m_hudView->setMaximumWidth(kPanelMaxWidth);
    center->addWidget(m_hudView, 0, Qt::AlignCenter);

    auto *panel = new QVBoxLayout(m_hudView);
    panel->setContentsMargins(18, 16, 18, 14);
    panel->setSpacing(10);

    m_progressView = new OverlaySpinner(m_hudView);
    m_progressView->setFixedSize(kIconSize, kIconSize);
    panel->addWidget(m_progressView, 0, Qt::AlignHCenter);

    // Spinner and icon sit in one column, but present shows at most one of them, and a hidden
    // widget takes no room in the layout.
    m_tagImageView = new QLabel(m_hudView);
    m_tagImageView->setFixedSize(kIconSize, kIconSize);
    panel->addWidget(m_tagImageView, 0, Qt::AlignHCenter);

    m_titleLabel = new QLabel(m_hudView);
    m_titleLabel->setTextFormat(Qt::PlainText);
    // With side margins of 18, the panel's 320 maximum leaves 284 for the text, so longer messages
    // wrap.
    m_titleLabel->setWordWrap(true);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    panel->addWidget(m_titleLabel);
}

HNQProgressHUD *HNQProgressHUD::shared()
{
    return s_shared.data();
}

HNQProgressHUD *HNQProgressHUD::createWithFatherView(QWidget *view)
{
    // A null view returns before the dismiss, so an overlay already shown stays.
    if (!view)
        return nullptr;
    dismiss(); // never leave an earlier overlay behind without a reference to it
    s_shared = new HNQProgressHUD(view);
    s_shared->show();
    s_shared->raise();
    return s_shared.data();
}

void HNQProgressHUD::showMessage(const QString &text, QWidget *view)
{
    present(text, view, Kind::Progress);
}

void HNQProgressHUD::showSuccess(const QString &text, QWidget *view)
{
    present(text, view, Kind::Success);
}

void HNQProgressHUD::showError(const QString &text, QWidget *view)
{
    present(text, view, Kind::Error);
}

void HNQProgressHUD::showInfo(const QString &text, QWidget *view)
{
    present(text, view, Kind::Info);
}

void HNQProgressHUD::present(const QString &text, QWidget *view, Kind kind)
{
    // An overlay already shown is used where it is, so a flow that changes its message never stacks overlays.
    HNQProgressHUD *hud = s_shared ? s_shared.data() : createWithFatherView(view);
    if (!hud) {
        qWarning().noquote() << "Progress overlay not shown: no view to show it on";
        return;
    }
    // The counter is shared by all overlays. If a success gets 7 and a progress message then gets
    // 8, the success's timer finds 8 instead of 7 and leaves the overlay alone.
    hud->m_generation = ++s_lastGeneration;
    hud->m_titleLabel->setText(text);
    hud->m_tagImageName = kind == Kind::Success ? QStringLiteral("success")
                          : kind == Kind::Error ? QStringLiteral("error")
                                                : QString();
    if (hud->m_tagImageName.isEmpty()) {
        hud->m_tagImageView->clear();
        hud->m_tagImageView->hide();
    } else {
        hud->m_tagImageView->setPixmap(ImageCatalogue::pixmap(hud->m_tagImageName, QSize(kIconSize, kIconSize)));
        hud->m_tagImageView->show();
    }
    if (kind == Kind::Progress) {
        hud->m_progressView->show();
        hud->m_progressView->startAnimation();
        return;
    }
    // A reused overlay may still be spinning from a progress message.
    hud->m_progressView->stopAnimation();
    hud->m_progressView->hide();

    // Removes this message only: a later show on the same overlay has another generation and stays.
    const quint64 generation = hud->m_generation;
    // With the overlay as context, the timer is dropped when the overlay is destroyed, so the
    // captured pointer is not used after that.
    QTimer::singleShot(s_removeAfterMs, hud, [hud, generation] {
        if (s_shared == hud && hud->m_generation == generation)
            dismiss();
    });
}

void HNQProgressHUD::dismiss()
{
    if (HNQProgressHUD *hud = s_shared.data()) {
        // Cleared before the removal, so a show that follows at once makes a new overlay instead
        // of reusing one about to be deleted.
        s_shared.clear();
        hud->remove();
    }
}

void HNQProgressHUD::remove()
{
    m_progressView->stopAnimation();
    hide();
    // Deletion waits for the event loop because this can run inside the overlay's own timer
    // callback; hiding it first makes it vanish at once.
    deleteLater();
}
