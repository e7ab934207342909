// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/VLMMainViewController.h"

#include "console/chat/VLMChatViewController.h"
#include "console/menu/VLMMenuViewController.h"

#include "console/RoomSession.h"
#include "core/session/PZSingleton.h"
#include "core/ui/HNQProgressHUD.h"
#include "signalling/hub/VLMSocketManage.h"

#include <QLabel>
#include <QPalette>

VLMMainViewControllerDelegate::~VLMMainViewControllerDelegate() = default;

VLMMainViewController::VLMMainViewController(av::LegacyAvStack *legacy, QWidget *parent)
    : QWidget(parent), m_start(new ConsoleStartSequence(*this, legacy, this)), m_legacy(legacy)
{
    setObjectName(QStringLiteral("VLMMainViewController"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    PZSingleton::getInstance()->setMainVideoViewVC(this);
    VLMSocketManage::getInstance()->setDelegate(this);
    m_onlineUsers = new VLMOnlineUserListModel(this);
    VLMSocketManage::getInstance()->setOnlineUserReceiver(m_onlineUsers);
    m_stage = new VLMStageController(m_onlineUsers, [this] { return m_displayVC.data(); }, this);
    VLMSocketManage::getInstance()->setStageReceiver(m_stage);
}

std::optional<QList<VLMOnlineUserModel>> VLMMainViewController::onlineMembers() const
{
    return m_onlineUsers->dataAry();
}

VLMMainViewController::~VLMMainViewController() = default;

VLMSurveyChangeReceiver::~VLMSurveyChangeReceiver() = default;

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

void VLMMainViewController::setLiveID(const QString &liveID)
{
    m_liveID = liveID;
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
    m_menuVC = new VLMMenuViewController(this);
    m_menuVC->setDelegate(this);
    m_menuVC->show();
    layoutPanels();
}

void VLMMainViewController::initChatViewController()
{
    if (m_chatVC)
        return;
    m_chatVC = new VLMChatViewController(this);
    const auto &detail = PZSingleton::getInstance()->liveInfo();
    m_chatVC->setTopicID(detail ? detail->topic.topic_id : QString());
    m_chatVC->show();
    layoutPanels();
}

void VLMMainViewController::showOnlineList()
{
    if (!m_onlineVC)
        m_onlineVC = new VLMOnlineUserViewController(m_onlineUsers, this);
    m_onlineVC->show();
    m_onlineVC->raise();
    layoutPanels();
}

void VLMMainViewController::connectRoom()
{
    m_roomOpened = true;
    VLMSocketManage::getInstance()->initSocket();
}

void VLMMainViewController::becomeHubDelegate()
{
    VLMSocketManage::getInstance()->setDelegate(this);
}

void VLMMainViewController::socketConnectSuccess()
{
    if (m_chatVC)
        m_chatVC->connectionReopened(); // answers of the lost connection will not come
    const auto &detail = PZSingleton::getInstance()->liveInfo();
    if (detail)
        VLMSocketManage::getInstance()->joinRoomWithID(detail->video.room_id);
}

void VLMMainViewController::socketJoinRoomSuccess()
{
    PZSingleton *session = PZSingleton::getInstance();
    if (!m_displayVC) {
        m_displayVC = new VLMLiveDisplayViewController(m_cloudClient, this);
        m_displayVC->setLayout(VLMSocketManage::getInstance()->currentLayout());
        m_displayVC->setDelegate(this);
        m_displayVC->setLegacyStack(m_legacy);
        layoutPanels();
        m_displayVC->show();
        m_displayVC->viewDidLoad();
    }
    // The watermark is made once and kept just above the wall; a re-join only refreshes its image.
    const auto &detail = session->liveInfo();
    if (detail && detail->video.is_use_watermark == QLatin1String("1")) {
        if (!m_waterImageView) {
            m_waterImageView = new QLabel(this);
            m_waterImageView->setObjectName(QStringLiteral("waterImageView"));
            m_waterImageView->setScaledContents(true);
        }
        m_waterImageView->setProperty("imageUrl", session->getCDNURLWithURL(detail->video.watermark_url));
        m_waterImageView->raise();
        m_waterImageView->show();
        layoutPanels();
    }
}

void VLMMainViewController::layoutDidChange(bool slides)
{
    if (!m_displayVC)
        return;
    m_displayVC->setLayout(slides ? 1 : 0);
    m_displayVC->updateLayout();
}

void VLMMainViewController::VLMSocketExitLive()
{
    closeLive();
}

void VLMMainViewController::clickUpdataLayoutBtnWithStatus(int status)
{
    if (!m_displayVC)
        return;
    m_displayVC->setLayoutStatus(status);
    m_displayVC->updateLayout();
}

void VLMMainViewController::closeMicrophone()
{
    PZSingleton::showAlertWithContent(QStringLiteral("主持人已禁用您的麦克风"));
}

void VLMMainViewController::closeLive()
{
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

void VLMMainViewController::showVideoSetingWindow()
{
    if (!m_videoSetingWindowC) {
        m_videoSetingWindowC = new VLMVideoSetingWindowController(m_cloudClient, this);
        m_videoSetingWindowC->setDelegate(this);
    }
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
    if (m_videoSetingWindowC) {
        m_videoSetingWindowC->close();
        m_videoSetingWindowC->deleteLater();
        m_videoSetingWindowC = nullptr;
    }
    HNQProgressHUD::dismiss();
    RoomSession::end(this, m_roomOpened);
    // Another live may already be opening: clear only what still points at this console and its window.
    PZSingleton *session = PZSingleton::getInstance();
    if (session->mainVideoViewVC() == this) {
        session->setMainVideoViewVC(nullptr);
        session->setLiveInfo(std::nullopt);
        session->setCurrentLiveID(QString());
    }
    if (session->mainWindowC() == window())
        session->setMainWindowC(nullptr);
    session->setIsSpeaker(false);
    session->setSelfIsHost(false);
    session->setIsCompere(false);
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
    if (m_waterImageView)
        m_waterImageView->setGeometry(width() - 30 - 200, h - 70 - 29, 200, 29);
}
