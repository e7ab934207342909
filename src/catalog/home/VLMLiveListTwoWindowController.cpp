// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "catalog/home/VLMLiveListTwoWindowController.h"

#include "catalog/lists/VLMLiveListRules.h"
#include "catalog/lists/VLMLiveListTabs.h"
#include "catalog/widgets/VLMLiveSearchBar.h"
#include "core/session/AppWindows.h"
#include "core/session/UserSession.h"
#include "core/ui/QDNumberField.h"
#include "core/ui/Sheet.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

constexpr int kWindowWidth = 350;
constexpr int kRightMargin = 10;

bool desktopIsDark()
{
    // The desktop's appearance as the application palette shows it: a dark window colour means dark mode.
    return QApplication::palette().color(QPalette::Window).lightness() < 128;
}

} // namespace

VLMLiveListTwoViewController::VLMLiveListTwoViewController(UserSession &session, AppWindows &windows, QWidget *parent)
    : QWidget(parent), m_windows(windows)
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto *bar = new VLMLiveSearchBar(VLMLiveSearchBar::Field::Digits, this);
    m_searchTextField = static_cast<QDNumberField *>(bar->field());
    connect(bar, &VLMLiveSearchBar::enterRequested, this, &VLMLiveListTwoViewController::enterLiveBtnHandler);
    connect(bar, &VLMLiveSearchBar::refreshRequested, this, &VLMLiveListTwoViewController::refreshBtnClick);
    root->addWidget(bar);
    m_tabs = new VLMLiveListTabs(session, this, this);
    root->addWidget(m_tabs, 1);
    darkModeChanged();
}

void VLMLiveListTwoViewController::darkModeChanged()
{
    m_dark = desktopIsDark();
    const VLMLiveListRules::TabColours c = VLMLiveListRules::tabColours(m_dark);
    m_tabs->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { background: %1; border-bottom: 2px solid %1; }"
                                                   "QTabBar::tab:selected { background: %2; "
                                                   "border-bottom: 2px solid rgb(0,148,140); }")
                                        .arg(c.unselected.name(), c.selected.name()));
}

void VLMLiveListTwoViewController::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange
        || event->type() == QEvent::ThemeChange)
        darkModeChanged();
    QWidget::changeEvent(event);
}

void VLMLiveListTwoViewController::refreshBtnClick()
{
    m_tabs->refreshSelected();
}

void VLMLiveListTwoViewController::enterLiveBtnHandler()
{
    if (const auto id = VLMLiveListRules::liveIdToEnter(m_searchTextField->text()))
        m_windows.launchLiveWithID(*id, QString(), this);
}

void VLMLiveListTwoViewController::cellClickWithMode(const VLMLiveListCellModel &entry)
{
    m_windows.launchLiveWithLive(entry, this);
}

VLMLiveListTwoWindowController::VLMLiveListTwoWindowController(UserSession &session, AppWindows &windows,
                                                               QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("我的直播"));
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_DeleteOnClose);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect frame = screen ? screen->geometry() : QRect(0, 0, 1280, 800);
    session.setScreen_height(0.75 * frame.height());
    const int height = int(session.screen_height());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_liveListVC = new VLMLiveListTwoViewController(session, windows, this);
    layout->addWidget(m_liveListVC);
    setFixedSize(kWindowWidth, height);
    move(frame.width() - kWindowWidth - kRightMargin, (frame.height() - height) / 2);
}

VLMLiveListTwoWindowController *VLMLiveListTwoWindowController::showShared(VLMLiveListTwoWindowController *open,
                                                                           UserSession &session, AppWindows &windows)
{
    auto *window = open;
    if (!window) {
        window = new VLMLiveListTwoWindowController(session, windows);
        window->show();
    }
    window->raise();
    window->activateWindow();
    return window;
}

void VLMLiveListTwoWindowController::closeEvent(QCloseEvent *event)
{
    if (m_closeConfirmed) {
        event->accept();
        return;
    }
    event->ignore();
    QPointer<VLMLiveListTwoWindowController> self(this);
    Sheet::confirm(this, QStringLiteral("确定要关闭我的直播?"), QString(), [self] {
        if (!self)
            return;
        self->m_closeConfirmed = true;
        self->close();
    });
}
