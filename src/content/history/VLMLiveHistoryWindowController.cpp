// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "content/history/VLMLiveHistoryWindowController.h"

#include "content/history/VLMSelectVideoViewController.h"
#include "content/history/VLMTileLineViewController.h"
#include "content/history/VLMVideoChatViewController.h"
#include "content/history/VLMVideoPlayViewController.h"
#include "content/history/VLMVideoRightViewController.h"

#include "core/session/LiveContext.h"
#include "core/session/PZSingleton.h"
#include "core/session/VLMRecordingLoader.h"
#include "core/ui/HNQProgressHUD.h"
#include "core/ui/Sheet.h"
#include "platform/media/MediaPlayback.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>

namespace {

constexpr double kBigWidth = 0.7;
constexpr double kSmallWidth = 0.3;
constexpr double kSmallHeight = 0.4;
constexpr double kSideHeight = 0.6;

QRect big(const QSize &size)
{
    return {0, 0, qRound(size.width() * kBigWidth),
            qMax(0, size.height() - VLMLiveHistoryViewController::kChooserHeight)};
}

QRect smallTopRight(const QSize &size)
{
    const int w = qRound(size.width() * kSmallWidth);
    return {size.width() - w, 0, w, qRound(size.height() * kSmallHeight)};
}

} // namespace

QRect VLMLiveHistoryViewController::paneRect(Pane pane, int layout, bool hasTimeline, const QSize &size)
{
    const int sideWidth = qRound(size.width() * kSmallWidth);
    switch (pane) {
    case Pane::Chooser:
        return {0, size.height() - kChooserHeight, qRound(size.width() * kBigWidth), kChooserHeight};
    case Pane::Side: {
        const int h = hasTimeline ? qRound(size.height() * kSideHeight) : size.height();
        return {size.width() - sideWidth, size.height() - h, sideWidth, h};
    }
    case Pane::Player:
        return hasTimeline && layout == 1 ? smallTopRight(size) : big(size);
    case Pane::Pager:
        if (!hasTimeline)
            return {};
        return layout == 2 ? smallTopRight(size) : big(size);
    }
    return {};
}

VLMLiveHistoryViewController::VLMLiveHistoryViewController(UserSession &session, LiveContext &live, QWidget *parent)
    : QWidget(parent), m_session(session), m_live(live)
{
    setObjectName(QStringLiteral("VLMLiveHistoryViewController"));
    m_currentLayout = 1;
    PZSingleton::getInstance()->setLiveHistoryVC(this);
}

void VLMLiveHistoryViewController::presentSheet(const AlertSheet &sheet, std::function<void(int button)> answered)
{
    if (AlertPresenter *presenter = PZSingleton::getInstance()->alertPresenter())
        presenter->present(sheet, window(), std::move(answered));
    else
        Sheet::present(sheet, window(), std::move(answered));
}

void VLMLiveHistoryViewController::loadVideoAndTimeline()
{
    if (m_loading || m_videoPlayVC || m_closed)
        return;
    m_loading = true;
    HNQProgressHUD::showMessage(QStringLiteral("加载中"), this);
    VLMRecordingLoader::getVideoArrWithCallback(
        this, m_session, m_live,
        [this](bool ok, const QList<VLMVideo2DModel> &videos, const std::optional<QList<VLMTimeLineModel>> &timeline) {
            m_loading = false;
            HNQProgressHUD::dismiss();
            if (m_closed)
                return;
            if (!ok) {
                closeWindowWithMsg(QStringLiteral("视频加载失败"));
                return;
            }
            m_videoArr = videos;
            if (!m_videoArr.isEmpty())
                m_videoArr.first().isSelect = QStringLiteral("1");
            m_timeLineArr = timeline;
            if (m_videoArr.isEmpty()) {
                closeWindowWithMsg(QStringLiteral("暂无录播"));
                return;
            }
            initUI();
        });
}

void VLMLiveHistoryViewController::closeWindowWithMsg(const QString &text)
{
    AlertSheet sheet;
    sheet.message = QStringLiteral("提示");
    sheet.informative = text;
    sheet.buttons = {QStringLiteral("确定")};
    sheet.cancelButton = 0;
    QPointer<VLMLiveHistoryViewController> self(this);
    presentSheet(sheet, [self](int button) {
        if (self && button == 0)
            self->closeLive();
    });
}

void VLMLiveHistoryViewController::initUI()
{
    m_videoPlayVC = new VLMVideoPlayViewController(this);
    m_videoPlayVC->setViewer(this);
    m_videoPlayVC->setVideoArr(m_videoArr);
    m_chatVC = new VLMVideoRightViewController(m_session, m_live, this);
    m_selectVC = new VLMSelectVideoViewController(m_session, m_live, this);
    m_selectVC->setViewer(this);
    m_selectVC->setVideoArr(m_videoArr);
    m_selectVC->setTimeLineArr(m_timeLineArr);
    if (m_timeLineArr && !m_timeLineArr->isEmpty()) {
        m_pptVC = new VLMTileLineViewController(this);
        m_pptVC->setViewer(this);
        m_pptVC->setTimelineArr(*m_timeLineArr);
    }
    m_currentLayout = 1;
    layoutPanes();
    for (QWidget *pane : std::initializer_list<QWidget *>{m_pptVC, m_videoPlayVC, m_chatVC, m_selectVC})
        if (pane)
            pane->show();
}

void VLMLiveHistoryViewController::layoutPanes()
{
    const bool timeline = m_pptVC != nullptr;
    if (m_pptVC)
        m_pptVC->setGeometry(paneRect(Pane::Pager, m_currentLayout, timeline, size()));
    if (m_videoPlayVC)
        m_videoPlayVC->setGeometry(paneRect(Pane::Player, m_currentLayout, timeline, size()));
    if (m_chatVC)
        m_chatVC->setGeometry(paneRect(Pane::Side, m_currentLayout, timeline, size()));
    if (m_selectVC)
        m_selectVC->setGeometry(paneRect(Pane::Chooser, m_currentLayout, timeline, size()));
}

void VLMLiveHistoryViewController::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutPanes();
}

void VLMLiveHistoryViewController::upDataLayout()
{
    if (!m_pptVC)
        return;
    if (m_currentLayout == 1)
        m_currentLayout = 2;
    else if (m_currentLayout == 2)
        m_currentLayout = 1;
    else
        return;
    layoutPanes();
}

void VLMLiveHistoryViewController::closeLive()
{
    closeLiveWith({});
}

void VLMLiveHistoryViewController::closeLiveWith(std::function<void()> completion)
{
    if (!m_closed) {
        m_closed = true;
        if (m_loading) {
            m_loading = false;
            HNQProgressHUD::dismiss();
        }
        if (m_videoPlayVC) {
            m_videoPlayVC->removeTimer();
            m_videoPlayVC->player()->pause();
            m_videoPlayVC->player()->setFullScreen(false);
        }
        if (m_chatVC)
            m_chatVC->chatVC()->removeTimer();
        PZSingleton *windows = PZSingleton::getInstance();
        if (windows->liveHistoryVC() == this) {
            m_live.setCurrentLiveID(QString());
            m_live.setLiveInfo(std::nullopt, std::nullopt);
            windows->setLiveHistoryVC(nullptr);
            windows->setLiveHistoryWindowVC(nullptr);
        }
        if (auto *window = qobject_cast<VLMLiveHistoryWindowController *>(this->window()))
            window->closeFromProgram();
        else
            this->window()->close();
    }
    if (completion)
        completion();
}

VLMLiveHistoryWindowController::VLMLiveHistoryWindowController(UserSession &session, LiveContext &live, QWidget *parent)
    : QWidget(parent, Qt::Window), m_viewer(new VLMLiveHistoryViewController(session, live, this))
{
    setObjectName(QStringLiteral("VLMLiveHistoryWindowController"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_viewer);
    QSize screen(1440, 900);
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        screen = primary->geometry().size();
    resize(screen.width() * 2 / 3, screen.height() * 2 / 3);
    setMinimumSize(screen.width() / 2, screen.height() / 2);
    setMaximumSize(screen);
}

void VLMLiveHistoryWindowController::setLiveDetail(const LiveDetailModel &detail)
{
    m_viewer->setLiveDetail(detail);
}

void VLMLiveHistoryWindowController::closeFromProgram()
{
    m_closingFromProgram = true;
    close();
}

void VLMLiveHistoryWindowController::closeEvent(QCloseEvent *event)
{
    if (m_closingFromProgram) {
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
    const AlertSheet sheet = AlertSheet::confirmation(QStringLiteral("您确定要退出录播?"));
    m_viewer->presentSheet(sheet, [this](int button) {
        if (button != 1)
            return;
        // After this close request has ended: a close from inside it would be swallowed.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (PZSingleton::getInstance()->liveHistoryVC() == m_viewer)
                    m_viewer->closeLive();
            },
            Qt::QueuedConnection);
    });
}
