// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/VLMMainViewController.h"

#include "console/chat/VLMChatViewController.h"
#include "console/menu/VLMMenuViewController.h"

#include "console/WindowRoom.h"
#include "core/models/MemberId.h"
#include "core/session/PZSingleton.h"
#include "core/session/UserSession.h"
#include "core/ui/HNQProgressHUD.h"
#include "signalling/hub/VLMSocketManage.h"

#include "core/ui/RemoteImage.h"

#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

VLMMainViewControllerDelegate::~VLMMainViewControllerDelegate() = default;

VLMMainViewController::VLMMainViewController(UserSession &session, av::LegacyAvStack *legacy, QWidget *parent)
    : QWidget(parent), m_session(session), m_start(new ConsoleStartSequence(*this, m_live, session, legacy, this)),
      m_legacy(legacy)
{
    setObjectName(QStringLiteral("VLMMainViewController"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    PZSingleton *global = PZSingleton::getInstance();
    global->setMainVideoViewVC(this);
    // The context is the open live's from now on: windows that are not handed it read it through the global.
    global->openLive(&m_live);
    m_room = std::make_unique<WindowRoom>(this, m_live, m_session);
    hub().setDelegate(this);
    m_onlineUsers = new VLMOnlineUserListModel(m_live, m_session, this);
    hub().setOnlineUserReceiver(m_onlineUsers);
    m_stage = new VLMStageController(
        m_onlineUsers, hub(), [this] { return m_displayVC.data(); }, m_live, m_session, this);
    hub().setStageReceiver(m_stage);
    // A command refused while the room rejoins: the panel that gave it kept its state, the console says why.
    connect(&hub(), &VLMSocketManage::commandRefused, this,
            [this] { HNQProgressHUD::showError(VLMRoomRequests::kRejoiningText, this); });
    // Chat written while the room was being rejoined comes with the newest history page.
    connect(&hub(), &VLMSocketManage::roomRejoined, this, [this] {
        if (m_chatVC)
            m_chatVC->roomRejoined();
    });
    // The host ended the local user's stage time: the side menu loses what only a member on stage has.
    connect(m_stage, &VLMStageController::menuUpdateRequested, this, [this] {
        if (m_menuVC)
            m_menuVC->updateMenu();
    });
    // The engine's later requests carry the renewed signature, on whichever path the live is.
    connect(m_start, &ConsoleStartSequence::signatureRenewed, this, [this](const QString &sig) {
        const auto &detail = m_live.liveInfo();
        if (detail && detail->setupview.usesCloudPath()) {
            if (m_cloudClient)
                m_cloudClient->renewSignature(sig);
        } else if (m_legacy) {
            m_legacy->renewSignature(sig);
        }
    });
}

bool VLMMainViewController::mayBeOnWall(const QString &userId) const
{
    // Whoever presents in the live (LiveContext::mayPresentWithID), and whoever the room has put on stage or given
    // the speaker's right.
    if (m_live.mayPresentWithID(userId))
        return true;
    const VLMOnlineUserListModel::Entry member = m_onlineUsers->entryWithID(userId);
    return member && (member->interactStatus == VLMOnlineUserModel::OnStage || member->is_speaker == 1);
}

std::optional<QList<VLMOnlineUserModel>> VLMMainViewController::onlineMembers() const
{
    return m_onlineUsers->dataAry();
}

VLMMainViewController::~VLMMainViewController()
{
    // The panels are handed the room hub: they go before it.
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    PZSingleton::getInstance()->closeLive(&m_live);
}

void VLMMainViewController::setPanels(const VLMConsolePanels &panels)
{
    m_panels = panels;
    if (m_liveBottomToolsVC)
        m_liveBottomToolsVC->setStatusItemMenu(m_panels.setStatusItemMenu);
}

void VLMMainViewController::setSurveyList(QWidget *list, VLMSurveyChangeReceiver *receiver)
{
    m_surveyListView = list;
    m_surveyList = list ? receiver : nullptr;
}

void VLMMainViewController::socketSurveyChangeWith(const QJsonArray &items)
{
    // A change while no list is shown is dropped: the next list loads the current state.
    if (m_surveyListView && m_surveyList)
        m_surveyList->socketSurveyChangeWith(items);
}

void VLMMainViewController::setGiftPlayer(QObject *player, VLMGiftPlayerReceiver *receiver)
{
    m_giftPlayerObject = player;
    m_giftPlayer = player ? receiver : nullptr;
}

void VLMMainViewController::VLMSocketShowGift(const QJsonObject &gift)
{
    if (!m_left && m_giftPlayerObject && m_giftPlayer)
        m_giftPlayer->showGift(gift);
}

void VLMMainViewController::stopGifts()
{
    if (m_giftPlayerObject && m_giftPlayer)
        m_giftPlayer->stopGiftAnimations();
}

void VLMMainViewController::setLiveID(const QString &liveID)
{
    m_start->start(liveID);
}

void VLMMainViewController::showProgress(const QString &text)
{
    HNQProgressHUD::showMessage(text, this);
}

void VLMMainViewController::dismissProgress()
{
    HNQProgressHUD::dismiss();
}

void VLMMainViewController::showAlert(const QString &text)
{
    PZSingleton::showAlertWithContent(text);
}

void VLMMainViewController::setWindowTitle(const QString &title)
{
    window()->setWindowTitle(title);
}

void VLMMainViewController::initMenuViewController()
{
    if (m_menuVC)
        return;
    m_menuVC = new VLMMenuViewController(m_live, m_session, this);
    m_menuVC->setRoom(&hub());
    hub().setMenuReceiver(m_menuVC);
    m_menuVC->setDelegate(this);
    connect(m_onlineUsers, &VLMOnlineUserListModel::countChanged, m_menuVC,
            [menu = m_menuVC](int count) { menu->setOnlineNumber(count); });
    m_menuVC->show();
    layoutPanels();
    m_menuVC->viewDidLoad();
}

void VLMMainViewController::initChatViewController()
{
    if (m_chatVC)
        return;
    m_chatVC = new VLMChatViewController(m_live, m_session, this);
    m_chatVC->setRoom(&hub());
    hub().setChatReceiver(m_chatVC);
    const auto &detail = m_live.liveInfo();
    m_chatVC->setTopicID(detail ? detail->topic.topic_id : QString());
    m_chatVC->show();
    layoutPanels();
}

void VLMMainViewController::showOnlineList()
{
    if (!m_onlineVC)
        m_onlineVC = new VLMOnlineUserViewController(m_onlineUsers, hub(), m_live, m_session, this);
    m_onlineVC->show();
    raiseBelowSheets(m_onlineVC);
    layoutPanels();
}

void VLMMainViewController::connectRoom()
{
    m_room->open();
}

void VLMMainViewController::becomeHubDelegate()
{
    hub().setDelegate(this);
}

void VLMMainViewController::socketConnectSuccess()
{
    if (m_chatVC)
        m_chatVC->connectionReopened(); // answers of the lost connection will not come
    const auto &detail = m_live.liveInfo();
    if (detail)
        hub().joinRoomWithID(detail->video.room_id);
}

void VLMMainViewController::socketJoinRoomSuccess()
{
    if (!m_displayVC) {
        m_displayVC = new VLMLiveDisplayViewController(m_cloudClient, m_live, m_session, this);
        m_displayVC->setRoom(&hub());
        m_displayVC->setStagePolicy([this](const QString &userId) { return mayBeOnWall(userId); });
        hub().setLiveDisplayReceiver(m_displayVC);
        m_displayVC->setLayout(hub().currentLayout());
        m_displayVC->setDelegate(this);
        m_displayVC->setLegacyStack(m_legacy);
        connect(m_displayVC, &VLMLiveDisplayViewController::statisticsReceived, this,
                [this](const av::Statistics &statistics) {
                    if (!m_menuVC)
                        return;
                    m_menuVC->updataQualityWith(statistics);
                    m_menuVC->qualityVC()->updataWith(statistics);
                });
        connect(m_displayVC, &VLMLiveDisplayViewController::mediaConnectionLostChanged, this, [this](bool lost) {
            if (m_menuVC)
                m_menuVC->setMediaConnectionLost(lost);
        });
        layoutPanels();
        m_displayVC->show();
        m_displayVC->viewDidLoad();
    }
    addBottomBar();
    const auto &detail = m_live.liveInfo();
    // The watermark is made once and kept just above the wall; a re-join only refreshes its image.
    if (detail && detail->video.is_use_watermark == QLatin1String("1")) {
        if (!m_waterImageView) {
            m_waterImageView = new QLabel(this);
            m_waterImageView->setObjectName(QStringLiteral("waterImageView"));
            m_waterImageView->setScaledContents(true);
        }
        layoutPanels();
        // Nothing shows until the watermark's picture has come: no picture, no bar over the wall.
        QPixmap nothing(m_waterImageView->size());
        nothing.fill(Qt::transparent);
        RemoteImage::load(m_waterImageView, m_session.getCDNURLWithURL(detail->video.watermark_url), nothing);
        m_displayVC->stackUnder(m_waterImageView);
        m_waterImageView->show();
    }
    // The check-in form, when the live asks for one, covers everything else.
    if (detail)
        m_checkIn->roomJoined(detail->video._id, detail->video.checkinfo);
}

void VLMMainViewController::layoutDidChange(RoomLayout layout)
{
    const bool slides = layout == RoomLayout::Slides;
    // The materials panel offers starting a presentation only while the room shows no slides.
    if (m_slideListVC && m_panels.setSlideListLayout)
        m_panels.setSlideListLayout(m_slideListVC, layout);
    if (m_liveBottomToolsVC)
        m_liveBottomToolsVC->setLayoutUsable(!slides);
    if (slides && m_panels.makeSlideShow) {
        if (!m_slideShowView) {
            m_slideShowVC = m_panels.makeSlideShow(this, hub(), m_live);
            m_slideShowView = m_slideShowVC ? m_slideShowVC->slideShowView() : nullptr;
        }
        if (m_slideShowView) {
            raiseBelowSheets(m_slideShowView);
            m_slideShowView->show();
            layoutPanels();
            m_slideShowVC->setCurrentSpeakID(hub().currentSpeakID());
        }
    } else if (!slides) {
        dropSlideShow();
    }
    if (!m_displayVC)
        return;
    m_displayVC->setLayout(layout);
    m_displayVC->updateLayout();
}

void VLMMainViewController::raiseBelowSheets(QWidget *panel)
{
    // A shown check-in form or survey list stays on top until it is answered: the panel goes just below the lower
    // of them (children are listed from the bottom of the stack to its top).
    QWidget *lowest = nullptr;
    qsizetype lowestIndex = 0;
    for (QWidget *sheet : {static_cast<QWidget *>(m_checkIn->checkInfoVC()), m_surveyListView.data()}) {
        if (!sheet || sheet == panel || sheet->parentWidget() != this || sheet->isHidden())
            continue;
        const qsizetype index = children().indexOf(sheet);
        if (!lowest || index < lowestIndex) {
            lowest = sheet;
            lowestIndex = index;
        }
    }
    if (lowest)
        panel->stackUnder(lowest);
    else
        panel->raise();
}

void VLMMainViewController::dropSlideShow()
{
    if (!m_slideShowView)
        return;
    m_slideShowVC->stop();
    delete m_slideShowView.data();
    m_slideShowVC = nullptr;
}

void VLMMainViewController::VLMSocketExitLive()
{
    closeLive();
}

void VLMMainViewController::clickUpdataLayoutBtnWithStatus(TileLayout status)
{
    if (!m_displayVC)
        return;
    m_displayVC->setLayoutStatus(status);
    m_displayVC->updateLayout();
}

void VLMMainViewController::closeMicrophone()
{
    if (m_liveBottomToolsVC)
        m_liveBottomToolsVC->closeMicrophone();
    PZSingleton::showAlertWithContent(QStringLiteral("主持人已禁用您的麦克风"));
}

void VLMMainViewController::openMicrophone()
{
    if (m_liveBottomToolsVC)
        m_liveBottomToolsVC->openMicrophone();
}

void VLMMainViewController::closeCamera()
{
    if (m_liveBottomToolsVC)
        m_liveBottomToolsVC->closeCamera();
}

void VLMMainViewController::openCamera()
{
    if (m_liveBottomToolsVC)
        m_liveBottomToolsVC->openCamera();
}

void VLMMainViewController::closeLive()
{
    stopGifts();
    if (m_displayVC)
        m_displayVC->exitLive();
    leaveLive();
    window()->close();
}

void VLMMainViewController::closeLiveWith(std::function<void(bool)> completion)
{
    const QPointer<VLMLiveDisplayViewController> wall = m_displayVC;
    leaveLive();
    window()->close();
    // Without a wall the room was never joined: nothing to wait for.
    if (wall)
        wall->exitLiveWith(completion);
    else if (completion)
        completion(true);
}

bool VLMMainViewController::ownOnStage() const
{
    // The host sends all along; anyone else while the room lists them on the stage.
    return m_live.selfIsHost() || m_onlineUsers->ownStatus() == VLMOnlineUserModel::OnStage;
}

void VLMMainViewController::showVideoSetingWindow()
{
    if (!m_videoSetingWindowC) {
        m_videoSetingWindowC = new VLMVideoSetingWindowController(m_cloudClient, m_live, m_session, this);
        m_videoSetingWindowC->setDelegate(this);
        // The music of an open window follows the local user's role and the user on and off the stage.
        const auto follow = [this] {
            if (m_videoSetingWindowC)
                m_videoSetingWindowC->setOnStage(ownOnStage());
        };
        connect(&hub(), &VLMSocketManage::UserStatusChange, m_videoSetingWindowC, follow);
        connect(m_onlineUsers, &VLMOnlineUserListModel::ownStatusUpdated, m_videoSetingWindowC, follow);
        if (m_displayVC)
            connect(m_displayVC, &VLMLiveDisplayViewController::stageLeft, m_videoSetingWindowC,
                    [window = m_videoSetingWindowC] { window->setOnStage(false); });
    }
    m_videoSetingWindowC->setOnStage(ownOnStage());
    m_videoSetingWindowC->show();
    m_videoSetingWindowC->raise();
    m_videoSetingWindowC->activateWindow();
    m_videoSetingWindowC->updateUI();
}

void VLMMainViewController::setingBeautyValueChange(int level)
{
    if (m_displayVC)
        m_displayVC->setVideoBeautyChange(level);
}

void VLMMainViewController::setingWhiteValueChange(int level)
{
    if (m_displayVC)
        m_displayVC->setVideoWhiteChange(level);
}

void VLMMainViewController::leaveLive()
{
    if (std::exchange(m_left, true))
        return;
    dropSlideShow();
    if (m_videoSetingWindowC) {
        m_videoSetingWindowC->close();
        m_videoSetingWindowC->deleteLater();
        m_videoSetingWindowC = nullptr;
    }
    stopGifts();
    HNQProgressHUD::dismiss();
    m_room->end();
    // Another live may already be opening: clear only what still points at this console and its window.
    PZSingleton *global = PZSingleton::getInstance();
    if (global->mainVideoViewVC() == this) {
        global->setMainVideoViewVC(nullptr);
        m_live.setLiveInfo(std::nullopt, std::nullopt);
        m_live.setCurrentLiveID(QString());
    }
    if (global->mainWindowC() == window())
        global->setMainWindowC(nullptr);
    m_live.clearRoles();
    global->closeLive(&m_live);
    if (m_delegate)
        m_delegate->liveWindowDidclose();
}

void VLMMainViewController::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutPanels();
}

void VLMMainViewController::layoutPanels()
{
    const int h = height();
    constexpr int kChatHeight = 250;
    if (m_menuVC)
        m_menuVC->setGeometry(0, 0, m_menuWidth, h);
    if (m_chatVC)
        m_chatVC->setGeometry(m_menuWidth, qMax(0, h - kChatHeight), m_chatWidth, qMin(h, kChatHeight));
    if (m_onlineVC)
        m_onlineVC->setGeometry(m_menuWidth, 0, m_chatWidth, qMax(0, h - kChatHeight));
    constexpr int kBarHeight = 40;
    const int wallLeft = m_menuWidth + m_chatWidth;
    if (m_displayVC)
        m_displayVC->setGeometry(wallLeft, 0, qMax(0, width() - wallLeft), qMax(0, h - kBarHeight));
    if (m_liveBottomToolsVC)
        m_liveBottomToolsVC->setGeometry(wallLeft, qMax(0, h - kBarHeight), qMax(0, width() - wallLeft), kBarHeight);
    if (m_waterImageView)
        m_waterImageView->setGeometry(width() - 30 - 200, h - 70 - 29, 200, 29);
    if (m_slideListVC)
        m_slideListVC->setGeometry(m_menuWidth, 0, m_chatWidth, qMax(0, h - kChatHeight));
    for (QWidget *overlay : {m_giftView.data(), m_dsvc.data()})
        if (overlay)
            overlay->setGeometry(rect());
    // The slide show leaves the wall's tile column (154 on the right) in view.
    constexpr int kTileColumn = 154;
    if (m_slideShowView)
        m_slideShowView->setGeometry(wallLeft, 0, qMax(0, width() - wallLeft - kTileColumn), qMax(0, h - kBarHeight));
}

// ---- bottom bar ---------------------------------------------------------------------------------------------------

void VLMMainViewController::addBottomBar()
{
    if (m_liveBottomToolsVC)
        return;
    const auto &detail = m_live.liveInfo();
    m_liveBottomToolsVC = new LiveBottomToolsViewController(m_live, m_session, this);
    m_liveBottomToolsVC->setRoom(&hub());
    connect(&hub(), &VLMSocketManage::UserStatusChange, m_liveBottomToolsVC,
            &LiveBottomToolsViewController::userStatusChnange);
    if (detail)
        m_liveBottomToolsVC->setLiveInfo(*detail);
    m_liveBottomToolsVC->setDelegate(this);
    m_liveBottomToolsVC->setDisplayVC(m_displayVC);
    m_liveBottomToolsVC->setLegacyStack(m_legacy);
    m_liveBottomToolsVC->setStatusItemMenu(m_panels.setStatusItemMenu);
    m_liveBottomToolsVC->viewDidLoad();
    if (m_displayVC) {
        connect(m_displayVC, &VLMLiveDisplayViewController::screenShareShown, m_liveBottomToolsVC,
                [bar = m_liveBottomToolsVC](bool sharing) {
                    if (sharing)
                        bar->openScreenShare();
                    else
                        bar->closeScreenShare();
                });
        connect(m_displayVC, &VLMLiveDisplayViewController::stageLeft, m_liveBottomToolsVC,
                &LiveBottomToolsViewController::downLoadVideo);
    }
    connect(m_stage, &VLMStageController::microphoneClosedByHost, m_liveBottomToolsVC,
            &LiveBottomToolsViewController::closeMicrophone);
    connect(m_stage, &VLMStageController::microphoneOpenedByHost, m_liveBottomToolsVC,
            &LiveBottomToolsViewController::openMicrophone);
    connect(m_stage, &VLMStageController::cameraClosedByHost, m_liveBottomToolsVC,
            &LiveBottomToolsViewController::closeCamera);
    connect(m_stage, &VLMStageController::cameraOpenedByHost, m_liveBottomToolsVC,
            &LiveBottomToolsViewController::openCamera);
    connect(m_onlineUsers, &VLMOnlineUserListModel::UserStatusChange, m_liveBottomToolsVC,
            &LiveBottomToolsViewController::userStatusChnange);
    // The member ended its own stage time: idle in the list (which tells the bar), then the menu without "seting".
    connect(m_liveBottomToolsVC, &LiveBottomToolsViewController::stageEnded, this, [this] {
        if (const auto &user = m_session.usermodel())
            m_onlineUsers->updateStatusUserID(user->user_id, VLMOnlineUserModel::Idle);
        if (m_menuVC)
            m_menuVC->updateMenu();
    });
    layoutPanels();
    m_liveBottomToolsVC->show();
}

void VLMMainViewController::clickGiftBtn()
{
    if (!m_giftView && m_panels.makeGiftView) {
        m_giftView = m_panels.makeGiftView(this, hub(), m_live);
        if (m_giftView) {
            m_giftView->hide();
            layoutPanels();
        }
    }
    if (!m_giftView)
        return;
    m_giftView->setVisible(m_giftView->isHidden());
    if (m_giftView->isVisible())
        m_giftView->raise();
}

void VLMMainViewController::clickSurveyBtn()
{
    if (m_panels.showSurveyList)
        m_panels.showSurveyList(this, hub(), m_live);
}

void VLMMainViewController::clickSharedBtn(const LiveDetailModel &live)
{
    if (m_panels.showShareSheet)
        m_panels.showShareSheet(this, live);
}

void VLMMainViewController::clickDaShangBtn(const QString &liveID)
{
    if (!m_dsvc && m_panels.makeTipPanel)
        m_dsvc = m_panels.makeTipPanel(this);
    if (!m_dsvc)
        return;
    // The panel takes itself off the console when closed; it comes back on the next press.
    if (m_dsvc->parentWidget() != this)
        m_dsvc->setParent(this);
    if (m_panels.showTipPanel)
        m_panels.showTipPanel(m_dsvc, liveID);
    layoutPanels();
    m_dsvc->show();
    m_dsvc->raise();
}

// ---- side menu ----------------------------------------------------------------------------------------------------

void VLMMainViewController::showInListColumn(QWidget *panel, QWidget *other)
{
    if (other)
        other->hide();
    if (!panel)
        return;
    layoutPanels();
    panel->show();
    raiseBelowSheets(panel);
}

void VLMMainViewController::didSelectedWithModel(const VLMMenuCellModel &model)
{
    if (model.itemName == QLatin1String("user")) {
        if (m_slideListVC)
            m_slideListVC->hide();
        showOnlineList();
    } else if (model.itemName == QLatin1String("ppt")) {
        if (!m_slideListVC && m_panels.makeSlideList)
            m_slideListVC = m_panels.makeSlideList(this, hub(), m_live);
        showInListColumn(m_slideListVC, m_onlineVC);
    } else if (model.itemName == QLatin1String("seting")) {
        QTimer::singleShot(300, this, &VLMMainViewController::showVideoSetingWindow);
    }
}
