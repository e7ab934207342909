// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/bar/LiveBottomToolsViewController.h"

#include "console/wall/VLMLiveDisplayViewController.h"

#include "core/models/MemberId.h"
#include "core/session/PZSingleton.h"
#include "core/ui/ButtonStyle.h"
#include "core/ui/HNQProgressHUD.h"
#include "core/ui/Sheet.h"
#include "platform/av/LegacyAvStack.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QLoggingCategory>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcBar, "velmora.bar", QtInfoMsg)

namespace {

constexpr int kBarHeight = 40;
constexpr int kGap = 15;
constexpr int kTightGap = 8;
constexpr int kSmallWidth = 36;
constexpr int kWideWidth = 92;
constexpr int kEndLeastWidth = 64;
constexpr int kReenableMs = 500;
constexpr int kPictureSide = 24;
const QColor kBarColor(48, 54, 68);
const QColor kEndColor(60, 68, 86);

const QString kMicOn = QStringLiteral("liveBottom_4");
const QString kMicOff = QStringLiteral("liveBottom_4_d");
const QString kCameraOn = QStringLiteral("liveBottom_5");
const QString kCameraOff = QStringLiteral("liveBottom_5_d");
const QString kHandIdle = QStringLiteral("liveBottom_3");
const QString kHandRaised = QStringLiteral("liveBottom_3_d");
const QString kShareIdle = QStringLiteral("liveBottom_6");
const QString kShareOn = QStringLiteral("liveBottom_6_d");
const QString kOtherSharing = QStringLiteral("当前有用户正在共享桌面或视频，需要等对方关闭共享您才能进行该操作");

// Why a dimmed button cannot be used: its tooltip says this instead of what a press would do.
const QString kWhyOffStage = QStringLiteral("上台互动后才能使用");
const QString kWhyHostCamera = QStringLiteral("主播的摄像头在直播中保持开启");
const QString kWhyHostHand = QStringLiteral("主播无需举手");
const QString kWhyOnStage = QStringLiteral("您已在台上互动");
const QString kWhyInvited = QStringLiteral("您已收到互动邀请");
const QString kWhyNotSpeaker = QStringLiteral("只有讲者可以共享屏幕");
const QString kWhySwitching = QStringLiteral("正在切换，请稍候");
const QString kWhySlides = QStringLiteral("正在展示课件，不能切换布局");
const char *const kWhyProperty = "dimmedBecause";
const char *const kWantedProperty = "wanted";

// What pressing a picture button does, by the picture it shows.
QString toolTipFor(const QString &image)
{
    static const QHash<QString, QString> tips{
        {QStringLiteral("liveBottom_1"), QStringLiteral("分享直播")},
        {QStringLiteral("liveBottom_2"), QStringLiteral("打赏")},
        {QStringLiteral("gift"), QStringLiteral("送礼物")},
        {kHandIdle, QStringLiteral("举手申请互动")},
        {kHandRaised, QStringLiteral("放下手")},
        {kMicOn, QStringLiteral("关闭麦克风")},
        {kMicOff, QStringLiteral("打开麦克风")},
        {kCameraOn, QStringLiteral("关闭摄像头")},
        {kCameraOff, QStringLiteral("打开摄像头")},
        {QStringLiteral("icon_sursey"), QStringLiteral("调研")},
        {QStringLiteral("均分"), QStringLiteral("切换为均分布局")},
        {QStringLiteral("讲者"), QStringLiteral("切换为讲者布局")},
        {kShareIdle, QStringLiteral("共享屏幕")},
        {kShareOn, QStringLiteral("停止共享屏幕")},
    };
    return tips.value(image);
}

} // namespace

LiveBottomToolsViewControllerDelegate::~LiveBottomToolsViewControllerDelegate() = default;

LiveBottomToolsViewController::LiveBottomToolsViewController(LiveContext &live, UserSession &session, QWidget *parent)
    : QWidget(parent), m_live(live), m_session(session)
{
    setObjectName(QStringLiteral("LiveBottomToolsViewController"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, kBarColor);
    setPalette(p);
    setFixedHeight(kBarHeight);
}

LiveBottomToolsViewController::~LiveBottomToolsViewController()
{
    if (m_statusMenu)
        removeStatusBarMenu();
}

void LiveBottomToolsViewController::setDisplayVC(VLMLiveDisplayViewController *wall)
{
    m_wall = wall;
}

bool LiveBottomToolsViewController::cloudPath() const
{
    const auto &detail = m_live.liveInfo();
    return detail && detail->setupview.usesCloudPath();
}

QString LiveBottomToolsViewController::ownUserId() const
{
    const auto &user = m_session.usermodel();
    return user ? user->user_id : QString();
}

QWidget *LiveBottomToolsViewController::sheetWindow() const
{
    return window();
}

QString LiveBottomToolsViewController::imageOf(const QPushButton *button)
{
    return ButtonStyle::pictureOf(button);
}

void LiveBottomToolsViewController::setImage(QPushButton *button, const QString &name)
{
    ButtonStyle::setPicture(button, name, toolTipFor(name));
    showTip(button);
}

// A usable button says what a press does; a dimmed one says why it cannot be pressed.
void LiveBottomToolsViewController::showTip(QPushButton *button)
{
    if (!button || button == m_cancelHoldMic)
        return;
    const QString why = button->property(kWhyProperty).toString();
    const QString tip = !button->isEnabled() && !why.isEmpty() ? why : toolTipFor(imageOf(button));
    button->setToolTip(tip);
    button->setAccessibleDescription(button->isEnabled() ? QString() : why);
}

void LiveBottomToolsViewController::dim(QPushButton *button, const QString &why)
{
    button->setProperty(kWhyProperty, why);
    button->setEnabled(false);
    showTip(button);
}

void LiveBottomToolsViewController::setLayoutUsable(bool usable)
{
    if (!m_updataLayoutBtn)
        return;
    if (usable)
        m_updataLayoutBtn->setEnabled(true);
    else
        dim(m_updataLayoutBtn, kWhySlides);
}

void LiveBottomToolsViewController::setWanted(QPushButton *button, bool wanted)
{
    button->setProperty(kWantedProperty, wanted);
    placeButtons();
}

bool LiveBottomToolsViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        if (auto *button = qobject_cast<QPushButton *>(watched)) {
            showTip(button);
            // Dimmed buttons give way first: the row may change.
            placeButtons();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- building -----------------------------------------------------------------------------------------------------

void LiveBottomToolsViewController::viewDidLoad()
{
    if (!m_btn_shared)
        creatUI();
}

void LiveBottomToolsViewController::creatUI()
{
    const auto imageButton = [this](const char *name, const QString &image, QSize size) {
        auto *button = new QPushButton(this);
        button->setObjectName(QLatin1String(name));
        button->setFixedSize(size);
        button->setProperty(kWantedProperty, true);
        ButtonStyle::picture(button, image, toolTipFor(image), QSize(kPictureSide, kPictureSide));
        button->installEventFilter(this);
        return button;
    };
    const QSize small(kSmallWidth, 29);
    const QSize wide(kWideWidth, 29);
    m_btn_shared = imageButton("btn_shared", QStringLiteral("liveBottom_1"), small);
    m_btn_daShang = imageButton("btn_daShang", QStringLiteral("liveBottom_2"), small);
    const bool host = m_live.selfIsHost();
    if (m_liveInfo.video.is_show_gift == QLatin1String("1") && !host)
        m_btn_gift = imageButton("btn_gift", QStringLiteral("gift"), QSize(kSmallWidth, 36));
    m_btn_upHand = imageButton("btn_upHand", kHandIdle, small);
    m_btn_mic = imageButton("btn_mic", kMicOn, small);
    m_btn_camera = imageButton("btn_camera", kCameraOn, small);
    m_btn_survey = imageButton("btn_survey", QStringLiteral("icon_sursey"), small);
    m_btn_survey->setProperty(kWantedProperty, m_liveInfo.video.has_survey == QLatin1String("1"));
    m_updataLayoutBtn = imageButton("updataLayoutBtn", QString(), wide);
    m_btn_desktopShared = imageButton("btn_desktopShared", kShareIdle, wide);
    m_cancelHoldMic = new QPushButton(QStringLiteral("结束互动"), this);
    m_cancelHoldMic->setObjectName(QStringLiteral("cancelHoldMic"));
    m_cancelHoldMic->setFixedSize(kWideWidth, 30);
    m_cancelHoldMic->setProperty(kWantedProperty, false);
    ButtonStyle::filled(m_cancelHoldMic, kEndColor);
    ButtonStyle::setTitleColor(m_cancelHoldMic, Qt::white);
    showLayoutImage();

    if (host) {
        dim(m_btn_camera, kWhyHostCamera);
        dim(m_btn_upHand, kWhyHostHand);
    } else {
        dim(m_btn_mic, kWhyOffStage);
        dim(m_btn_camera, kWhyOffStage);
        dim(m_btn_desktopShared, kWhyOffStage);
    }

    connect(m_btn_shared, &QPushButton::clicked, this, &LiveBottomToolsViewController::btn_sharedClick);
    connect(m_btn_daShang, &QPushButton::clicked, this, &LiveBottomToolsViewController::btn_daShangClick);
    if (m_btn_gift)
        connect(m_btn_gift, &QPushButton::clicked, this, &LiveBottomToolsViewController::btn_giftSharedClick);
    connect(m_btn_upHand, &QPushButton::clicked, this, &LiveBottomToolsViewController::btn_upHandClick);
    connect(m_btn_mic, &QPushButton::clicked, this, &LiveBottomToolsViewController::btn_micClick);
    connect(m_btn_camera, &QPushButton::clicked, this, &LiveBottomToolsViewController::btn_cameraClick);
    connect(m_btn_survey, &QPushButton::clicked, this, &LiveBottomToolsViewController::btn_surveyClick);
    connect(m_updataLayoutBtn, &QPushButton::clicked, this, &LiveBottomToolsViewController::btn_UpdataLayoutClick);
    connect(m_btn_desktopShared, &QPushButton::clicked, this, &LiveBottomToolsViewController::btn_desktopSharedClick);
    connect(m_cancelHoldMic, &QPushButton::clicked, this, &LiveBottomToolsViewController::cancelHoldMicBtnClick);
    m_built = true;
    placeButtons();
}

// One row: the member's own buttons from the left edge, the layout, screen-share and end-interaction buttons from the
// right edge inwards, and no two of them ever overlap. When the bar is too short for all of them, they give way in
// this order until the row fits:
//   1. the spacing narrows from 15 to 8;
//   2. the layout and screen-share buttons narrow to the width of the others (their picture stays whole);
//   3. "结束互动" narrows to its title;
//   4. whole buttons step aside, dimmed ones before usable ones, and within each: tip, share the live, gift, layout,
//      hand, screen share.
// The microphone, camera, survey and "结束互动" never step aside: the console is never narrower than they need
// (VLMMainWindowController), and with its smallest size on a 1280x720 screen (a bar of 325) two more buttons fit.
void LiveBottomToolsViewController::placeButtons()
{
    if (!m_built)
        return;
    QList<QPushButton *> leftGroup{m_btn_shared, m_btn_daShang};
    if (m_btn_gift)
        leftGroup << m_btn_gift;
    leftGroup << m_btn_upHand << m_btn_mic << m_btn_camera << m_btn_survey;
    // From the right edge inwards.
    const QList<QPushButton *> rightGroup{m_updataLayoutBtn, m_btn_desktopShared, m_cancelHoldMic};
    const auto wanted = [](const QPushButton *b) { return b->property(kWantedProperty).toBool(); };

    QList<QPushButton *> shown;
    for (QPushButton *b : leftGroup + rightGroup)
        if (wanted(b))
            shown << b;
    // Steps 2 and 3 of the order above.
    enum Narrow { Full, NarrowPictures, NarrowAll };
    const auto widthOf = [this](const QPushButton *b, Narrow narrow) {
        if (b == m_cancelHoldMic)
            return narrow == NarrowAll ? endTitleWidth() : kWideWidth;
        if (b == m_updataLayoutBtn || b == m_btn_desktopShared)
            return narrow == Full ? kWideWidth : kSmallWidth;
        return kSmallWidth;
    };
    const auto needed = [&](int gap, Narrow narrow) {
        int sum = gap;
        for (const QPushButton *b : shown)
            sum += widthOf(b, narrow) + gap;
        return sum;
    };

    int gap = kGap;
    Narrow narrow = Full;
    if (needed(kGap, Full) > width()) {
        gap = kTightGap;
        if (needed(gap, Full) > width())
            narrow = needed(gap, NarrowPictures) > width() ? NarrowAll : NarrowPictures;
    }
    // Step 4: dimmed before usable, then the fixed order.
    QList<QPushButton *> giveWay;
    for (QPushButton *b :
         {m_btn_daShang, m_btn_shared, m_btn_gift, m_updataLayoutBtn, m_btn_upHand, m_btn_desktopShared})
        if (b && shown.contains(b))
            giveWay << b;
    std::stable_sort(giveWay.begin(), giveWay.end(),
                     [](const QPushButton *a, const QPushButton *b) { return !a->isEnabled() && b->isEnabled(); });
    for (QPushButton *b : giveWay) {
        if (needed(gap, narrow) <= width())
            break;
        shown.removeOne(b);
    }

    int x = gap;
    for (QPushButton *b : leftGroup) {
        if (!shown.contains(b))
            continue;
        b->move(x, b == m_btn_gift ? 0 : 5);
        x += b->width() + gap;
    }
    int right = width() - gap;
    for (QPushButton *b : rightGroup) {
        if (!shown.contains(b))
            continue;
        b->setFixedWidth(widthOf(b, narrow));
        right -= b->width();
        b->move(right, 5);
        right -= gap;
    }
    for (QPushButton *b : leftGroup + rightGroup)
        b->setVisible(shown.contains(b));
}

int LiveBottomToolsViewController::endTitleWidth() const
{
    m_cancelHoldMic->ensurePolished();
    return std::max(kEndLeastWidth, m_cancelHoldMic->fontMetrics().horizontalAdvance(m_cancelHoldMic->text()) + 16);
}

void LiveBottomToolsViewController::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeButtons();
}

// ---- layout -------------------------------------------------------------------------------------------------------

std::optional<TileLayout> LiveBottomToolsViewController::layoutStatus() const
{
    return m_layoutStatus ? m_layoutStatus : tileLayoutFromMode(m_liveInfo.setupview.layout_mode);
}

void LiveBottomToolsViewController::showLayoutImage()
{
    const std::optional<TileLayout> status = layoutStatus();
    if (status == TileLayout::Speaker)
        setImage(m_updataLayoutBtn, QStringLiteral("均分"));
    else if (status == TileLayout::Average)
        setImage(m_updataLayoutBtn, QStringLiteral("讲者"));
}

void LiveBottomToolsViewController::btn_UpdataLayoutClick()
{
    m_layoutStatus = layoutStatus() == TileLayout::Speaker ? TileLayout::Average : TileLayout::Speaker;
    showLayoutImage();
    if (m_delegate)
        m_delegate->clickUpdataLayoutBtnWithStatus(*m_layoutStatus);
}

// ---- share, tip, gift, survey, hand -------------------------------------------------------------------------------

void LiveBottomToolsViewController::btn_sharedClick()
{
    if (m_liveInfo.setupview.is_allow_app == QLatin1String("0")) {
        PZSingleton::showAlertWithContent(QStringLiteral("此直播不允许分享"));
        return;
    }
    if (m_delegate)
        m_delegate->clickSharedBtn(m_liveInfo);
}

void LiveBottomToolsViewController::btn_daShangClick()
{
    if (m_liveInfo.setupview.is_show_reward == QLatin1String("0")) {
        PZSingleton::showAlertWithContent(QStringLiteral("此直播不允许打赏"));
        return;
    }
    if (m_delegate)
        m_delegate->clickDaShangBtn(m_liveInfo.video._id);
}

void LiveBottomToolsViewController::btn_giftSharedClick()
{
    if (m_delegate)
        m_delegate->clickGiftBtn();
}

void LiveBottomToolsViewController::btn_surveyClick()
{
    if (m_delegate)
        m_delegate->clickSurveyBtn();
}

void LiveBottomToolsViewController::btn_upHandClick()
{
    const auto own = m_room->getOnlineUserModelWithID(ownUserId());
    if (!own)
        return;
    if (own->interactStatus == VLMOnlineUserModel::Idle)
        m_room->socketSendUpHand();
    else if (own->interactStatus == VLMOnlineUserModel::HandRaised)
        m_room->socketSendDownHand();
}

// ---- microphone and camera ----------------------------------------------------------------------------------------

void LiveBottomToolsViewController::btn_micClick()
{
    if (cloudPath())
        cloudDevicePress(false);
    else
        legacyDevice(false);
}

void LiveBottomToolsViewController::btn_cameraClick()
{
    if (cloudPath())
        cloudDevicePress(true);
    else
        legacyDevice(true);
}

// Cloud path: the button rests 0.5 s after each press; the wall switches the device and the room hears the state.
void LiveBottomToolsViewController::cloudDevicePress(bool camera)
{
    QPushButton *button = camera ? m_btn_camera : m_btn_mic;
    QTimer *&timer = camera ? m_cameraTimer : m_micTimer;
    bool &closed = camera ? m_isCameraClose : m_isMicClose;
    delete std::exchange(timer, nullptr);
    dim(button, kWhySwitching);
    timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [button, &timer] {
        button->setEnabled(true);
        timer->deleteLater();
        timer = nullptr;
    });
    timer->start(kReenableMs);
    if (m_wall) {
        if (camera)
            closed ? m_wall->enabeldCamera() : m_wall->disabledCamera();
        else
            closed ? m_wall->enabledMic() : m_wall->disabledMic();
    }
    if (camera)
        setImage(button, closed ? kCameraOn : kCameraOff);
    else
        setImage(button, closed ? kMicOn : kMicOff);
    closed = !closed;
    m_room->socketSendPushLiveStatus(!m_isMicClose, !m_isCameraClose);
}

// The older stack reports the device state itself; the button waits for the answer.
void LiveBottomToolsViewController::legacyDevice(bool camera)
{
    if (!m_legacy)
        return;
    QPushButton *button = camera ? m_btn_camera : m_btn_mic;
    const bool on = camera ? m_legacy->isCameraOn() : m_legacy->isMicOn();
    dim(button, kWhySwitching);
    QPointer<LiveBottomToolsViewController> self(this);
    const auto done = [self, button, camera, on] {
        if (!self)
            return;
        button->setEnabled(true);
        if (camera)
            self->setImage(button, on ? kCameraOff : kCameraOn);
        else
            self->setImage(button, on ? kMicOff : kMicOn);
        av::LegacyAvStack *stack = self->m_legacy;
        self->m_room->socketSendPushLiveStatus(stack && stack->isMicOn(), stack && stack->isCameraOn());
    };
    const auto failed = [self, button](const QString &, int, const QString &) {
        if (self)
            button->setEnabled(true);
    };
    if (camera)
        m_legacy->enableCamera(m_legacy->currentCameraPos(), !on, done, failed);
    else
        m_legacy->enableMic(!on, done, failed);
}

void LiveBottomToolsViewController::closeMicrophone()
{
    setImage(m_btn_mic, kMicOff);
    if (cloudPath())
        m_isMicClose = true;
}

void LiveBottomToolsViewController::openMicrophone()
{
    setImage(m_btn_mic, kMicOn);
    if (!cloudPath())
        return;
    m_isMicClose = false;
    m_room->socketSendPushLiveStatus(!m_isMicClose, !m_isCameraClose);
}

void LiveBottomToolsViewController::closeCamera()
{
    hostSetCamera(false);
}

void LiveBottomToolsViewController::openCamera()
{
    hostSetCamera(true);
}

void LiveBottomToolsViewController::hostSetCamera(bool on)
{
    setImage(m_btn_camera, on ? kCameraOn : kCameraOff);
    if (!cloudPath())
        return;
    m_isCameraClose = !on;
    m_room->socketSendPushLiveStatus(!m_isMicClose, !m_isCameraClose);
}

// ---- screen sharing -----------------------------------------------------------------------------------------------

void LiveBottomToolsViewController::openScreenShare()
{
    setImage(m_btn_desktopShared, kShareOn);
    m_isScreenShare = true;
}

void LiveBottomToolsViewController::closeScreenShare()
{
    setImage(m_btn_desktopShared, kShareIdle);
    m_isScreenShare = false;
}

void LiveBottomToolsViewController::btn_desktopSharedClick()
{
    if (m_liveInfo.setupview.is_desktop_share != QLatin1String("1")) {
        PZSingleton::showAlertWithContent(QStringLiteral("此直播不允许共享屏幕"), sheetWindow());
        return;
    }
    if (cloudPath()) {
        if (m_isScreenShare) {
            setImage(m_btn_desktopShared, kShareIdle);
            if (m_wall)
                m_wall->openOrCloseScreenShare(false);
            m_isScreenShare = false;
            return;
        }
        const QStringList keys = m_wall ? m_wall->videoKeys() : QStringList();
        if (std::any_of(keys.cbegin(), keys.cend(),
                        [](const QString &k) { return k.contains(QLatin1String("SubStream")); })) {
            PZSingleton::showAlertWithContent(kOtherSharing, sheetWindow());
            return;
        }
        if (m_wall)
            m_wall->openOrCloseScreenShare(true);
        return;
    }
    // Legacy path: another member's screen or media tile blocks; the own one does not.
    if (m_wall) {
        const QString own = ownUserId();
        for (const VLMVideoView *tile : m_wall->videoArray()) {
            const QString code = tile->codeID();
            const bool shareTile = code.contains(QLatin1String("screen")) || code.contains(QLatin1String("media"));
            // The stream's own member id, which every tile has (a member model may be missing).
            if (shareTile && !MemberId::same(tile->userID(), own)) {
                PZSingleton::showAlertWithContent(kOtherSharing, sheetWindow());
                return;
            }
        }
    }
    if (m_legacy && m_legacy->isScreenSharing())
        stopDesktop();
    else
        startLegacyShare();
}

void LiveBottomToolsViewController::showFailure(const QString &step, int code, const QString &message)
{
    PZSingleton::showAlertWithContent(QStringLiteral("%1失败,code=%2,Msg=%3").arg(step).arg(code).arg(message),
                                      sheetWindow());
}

void LiveBottomToolsViewController::startLegacyShare()
{
    if (!m_legacy)
        return;
    const QList<QScreen *> screens = QGuiApplication::screens();
    const QRect rect = screens.isEmpty() ? QRect(0, 0, 100, 100) : screens.last()->geometry();
    HNQProgressHUD::showMessage(QString(), sheetWindow());
    // The image shows the share at once; a failed start puts it back.
    setImage(m_btn_desktopShared, kShareOn);
    QPointer<LiveBottomToolsViewController> self(this);
    m_legacy->enableScreenShare(
        true,
        [self, rect] {
            if (!self)
                return;
            self->m_room->socketSendSharedScreen();
            if (self->m_legacy)
                self->m_legacy->setScreenShareRect(rect);
            HNQProgressHUD::dismiss();
            self->addStatusBarMenu();
        },
        [self](const QString &, int code, const QString &message) {
            if (!self)
                return;
            HNQProgressHUD::dismiss();
            self->setImage(self->m_btn_desktopShared, kShareIdle);
            self->showFailure(QStringLiteral("共享屏幕"), code, message);
        });
}

void LiveBottomToolsViewController::stopDesktop()
{
    if (!m_legacy || !m_legacy->isScreenSharing())
        return;
    HNQProgressHUD::showMessage(QString(), sheetWindow());
    QPointer<LiveBottomToolsViewController> self(this);
    m_legacy->enableScreenShare(
        false,
        [self] {
            HNQProgressHUD::dismiss();
            if (self)
                self->m_room->socketSendSharedScreenCancel();
        },
        [self](const QString &, int code, const QString &message) {
            HNQProgressHUD::dismiss();
            if (!self)
                return;
            // Sharing goes on: the image and the stop item come back.
            self->setImage(self->m_btn_desktopShared, kShareOn);
            self->addStatusBarMenu();
            self->showFailure(QStringLiteral("停止屏幕共享"), code, message);
        });
    setImage(m_btn_desktopShared, kShareIdle);
    removeStatusBarMenu();
    bringWindowsToFront();
}

void LiveBottomToolsViewController::addStatusBarMenu()
{
    if (!m_statusMenu) {
        m_statusMenu = new QMenu(QStringLiteral("stopDesktop"), this);
        m_statusMenu->setMinimumWidth(100);
        m_statusMenu->addAction(QStringLiteral("停止屏幕共享"), this, &LiveBottomToolsViewController::stopDesktop);
    }
    if (m_showStatusItemMenu)
        m_showStatusItemMenu(m_statusMenu);
}

void LiveBottomToolsViewController::removeStatusBarMenu()
{
    if (m_showStatusItemMenu)
        m_showStatusItemMenu(nullptr);
    delete std::exchange(m_statusMenu, nullptr);
}

void LiveBottomToolsViewController::bringWindowsToFront()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || top->findChild<QWidget *>(QStringLiteral("VLMLoginViewController")))
            continue;
        top->raise();
    }
    if (QWidget *console = window()) {
        console->show();
        console->raise();
        console->activateWindow();
    }
}

// ---- the stage ----------------------------------------------------------------------------------------------------

void LiveBottomToolsViewController::cancelHoldMicBtnClick()
{
    if (m_room->isShareScreen()) {
        PZSingleton::showAlertWithContent(QStringLiteral("请先关闭屏幕共享"), sheetWindow());
        return;
    }
    QPointer<LiveBottomToolsViewController> self(this);
    QWidget *console = PZSingleton::getInstance()->mainWindowC();
    Sheet::confirm(console ? console : sheetWindow(), QStringLiteral("提示"), QStringLiteral("您确定要结束互动?"),
                   [self] {
                       if (self)
                           self->endInteraction();
                   });
}

void LiveBottomToolsViewController::endInteraction()
{
    if (!m_wall)
        return;
    QPointer<LiveBottomToolsViewController> self(this);
    // The bar shows the member off stage only once the wall has really left it.
    m_wall->dowmCameraVideo([self](bool left) {
        if (!self || !left)
            return;
        if (self->m_wall)
            self->m_wall->removeVideoViewFromUserID(self->ownUserId());
        self->m_isMicClose = false;
        self->m_isCameraClose = false;
        self->m_isScreenShare = false;
        self->setImage(self->m_btn_mic, kMicOn);
        self->setImage(self->m_btn_camera, kCameraOn);
        emit self->stageEnded();
    });
}

void LiveBottomToolsViewController::downLoadVideo()
{
    setImage(m_btn_desktopShared, kShareIdle);
    dim(m_btn_desktopShared, kWhyOffStage);
    m_isScreenShare = false;
    setWanted(m_cancelHoldMic, false);
    dim(m_btn_mic, kWhyOffStage);
    setImage(m_btn_mic, kMicOn);
    dim(m_btn_camera, kWhyOffStage);
    setImage(m_btn_camera, kCameraOn);
    m_isMicClose = false;
    m_isCameraClose = false;
    m_btn_upHand->setEnabled(true);
    setImage(m_btn_upHand, kHandIdle);
    showLayoutImage();
}

void LiveBottomToolsViewController::userStatusChnange(const VLMOnlineUserModel &member)
{
    if (!m_btn_shared || !MemberId::same(member.uasid, ownUserId()))
        return;
    setWanted(m_cancelHoldMic, false);
    switch (member.interactStatus) {
    case VLMOnlineUserModel::Idle:
        dim(m_btn_mic, kWhyOffStage);
        dim(m_btn_camera, kWhyOffStage);
        dim(m_btn_desktopShared, kWhyOffStage);
        m_btn_upHand->setEnabled(true);
        setImage(m_btn_upHand, kHandIdle);
        return;
    case VLMOnlineUserModel::HandRaised:
        dim(m_btn_mic, kWhyOffStage);
        dim(m_btn_camera, kWhyOffStage);
        dim(m_btn_desktopShared, kWhyOffStage);
        setImage(m_btn_upHand, kHandRaised);
        return;
    default:
        break;
    }
    dim(m_btn_upHand, member.interactStatus == VLMOnlineUserModel::OnStage ? kWhyOnStage : kWhyInvited);
    setImage(m_btn_upHand, kHandIdle);
    if (member.interactStatus != VLMOnlineUserModel::OnStage)
        return;
    m_btn_mic->setEnabled(true);
    m_btn_camera->setEnabled(true);
    if (m_live.selfIsHost())
        dim(m_btn_camera, kWhyHostCamera);
    else
        setWanted(m_cancelHoldMic, true);
    if (m_live.isSpeaker()) {
        m_btn_desktopShared->setEnabled(true);
        return;
    }
    dim(m_btn_desktopShared, kWhyNotSpeaker);
    if (m_room->isShareScreen()) {
        closeScreenShare();
        if (cloudPath()) {
            if (m_wall)
                m_wall->openOrCloseScreenShare(false);
        } else {
            stopDesktop();
        }
    }
}
