// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/wall/VLMVideoView.h"

#include "console/wall/VLMVoiceView.h"

#include "core/models/MemberId.h"
#include "core/session/PZSingleton.h"
#include "core/ui/ImageView.h"
#include "platform/av/CloudAvClient.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace {

// Levels below this count as silence: 29 starts the hide delay, 30 shows the speaker at once.
constexpr int kSpeakingLevel = 30;
constexpr int kVoiceHideMs = 1000;
const QColor kSpeakingColor(157, 216, 57);

// The camera-off picture's largest side on a tile of any size.
constexpr int kCameraClosedSide = 64;
// The network qualities that have a picture: 0 unknown, 1 excellent to 5 very bad, 6 down.
constexpr long kWorstQuality = 6;

} // namespace

VLMVideoViewDelegate::~VLMVideoViewDelegate() = default;

// Decides once, from the live's path at this moment, which child widgets exist: the content view
// on cloud tiles, the network and voice icons only on cloud camera tiles. Code elsewhere therefore
// checks those pointers. Creation order is also stacking order, so the camera cover lies over the
// content view and the icons lie over the cover.
VLMVideoView::VLMVideoView(bool isSubStream, av::CloudAvClient *client, const LiveContext &live,
                           const UserSession &session, QWidget *parent)
    : QWidget(parent), m_live(live), m_session(session), m_client(client), m_isSubStream(isSubStream)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    const bool cloud = cloudPath();
    if (cloud) {
        m_contentView = new QWidget(this);
        m_contentView->setObjectName(QStringLiteral("contentView"));
        // Lets double clicks and context menu requests over the picture reach the tile itself.
        m_contentView->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_menu = new QMenu(this);
    connect(m_menu, &QMenu::aboutToShow, this, &VLMVideoView::menuNeedsUpdate);

    m_camera_closeImageView = new ImageView(QStringLiteral("camera_close"), this);
    m_camera_closeImageView->setMaximumImageSide(kCameraClosedSide);
    m_camera_closeImageView->setAutoFillBackground(true);
    QPalette grey = m_camera_closeImageView->palette();
    grey.setColor(QPalette::Window, QColor(Qt::lightGray));
    m_camera_closeImageView->setPalette(grey);
    m_camera_closeImageView->hide();

    m_muteImageView = new ImageView(QStringLiteral("mute_s"), this);
    m_muteImageView->setToolTip(QStringLiteral("麦克风已关闭"));
    m_muteImageView->hide();

    if (cloud && !isSubStream) {
        m_netImageView = new ImageView(QStringLiteral("net_signal_1"), this);
        m_voiceView = new VLMVoiceView(this);
        m_voiceView->hide();
    }
    placeOverlays();
}

VLMVideoView::~VLMVideoView() = default;

bool VLMVideoView::cloudPath() const
{
    // Read anew on each call, so the answer follows the live's details; without details the tile
    // acts as on the older path.
    const auto &detail = m_live.liveInfo();
    return detail && detail->setupview.usesCloudPath();
}

QString VLMVideoView::ownUserId() const
{
    const auto &user = m_session.usermodel();
    return user ? user->user_id : QString();
}

// The order of the tests matters. Leaving full screen wins over everything, and the slides layout
// does not promote tiles. Only a tile that is not main in the speaker layout becomes main: there
// the first double click promotes it, and the next one, now that it is main, opens it full screen.
VLMVideoView::DoubleClick VLMVideoView::doubleClickAction(bool isFullScreen, RoomLayout wallLayout,
                                                          TileLayout layoutStatus, bool isMain)
{
    if (isFullScreen)
        return DoubleClick::LeaveFullScreen;
    if (wallLayout == RoomLayout::Slides)
        return DoubleClick::FullScreen;
    if (layoutStatus == TileLayout::Speaker && !isMain)
        return DoubleClick::MakeMain;
    return DoubleClick::FullScreen;
}

// Builds the titles for menuNeedsUpdate, which tells the actions apart by this text, so a changed
// title has to be changed there too. The microphone entry is left out on one's own tile.
QStringList VLMVideoView::menuTitles(bool cloudPath, bool hostOrCompere, const QString &memberId, const QString &ownId)
{
    QStringList titles;
    if (cloudPath)
        titles << QStringLiteral("切换缩放模式");
    if (hostOrCompere && !MemberId::same(memberId, ownId))
        titles << QStringLiteral("禁用麦克风");
    return titles;
}

// A device counts as in use when its field holds a non-empty string; a missing field or a value of
// another type reads as empty and so as off.
void VLMVideoView::updataUserDeviceStatus(const QJsonObject &deviceInfo)
{
    const bool camOn = !deviceInfo.value(QStringLiteral("cam_in_use")).toString().isEmpty();
    const bool micOn = !deviceInfo.value(QStringLiteral("mic_in_use")).toString().isEmpty();
    m_camera_closeImageView->setVisible(!camOn);
    m_muteImageView->setVisible(!micOn);
    // Level 0 goes through the usual delay, so the speaking mark fades about a second after the
    // microphone closes.
    if (!micOn && cloudPath())
        updataVoiceStatusWith(0);
}

void VLMVideoView::updataVideoStatusWith(bool videoOn)
{
    m_camera_closeImageView->setVisible(!videoOn);
}

// Shows the speaking mark at once but hides it late, so short pauses do not make it flicker. The
// first quiet level starts a one-second timer, and further quiet levels leave it running. With
// levels 40, 10, 5 the mark goes one second after the 10; a new 40 within that second stops the
// timer and the mark stays.
void VLMVideoView::updataVoiceStatusWith(int level)
{
    if (level < kSpeakingLevel) {
        // Restarting the timer on every quiet report would keep pushing the end away, and with
        // frequent reports the mark would never go.
        if (!isHidePending()) {
            if (!m_voiceTimer) {
                m_voiceTimer = new QTimer(this);
                m_voiceTimer->setSingleShot(true);
                m_voiceTimer->setInterval(kVoiceHideMs);
                connect(m_voiceTimer, &QTimer::timeout, this, &VLMVideoView::voiceStop);
            }
            m_voiceTimer->start();
        }
        return;
    }
    if (m_voiceTimer)
        m_voiceTimer->stop();
    if (m_voiceView)
        m_voiceView->show();
    setBorder(3, kSpeakingColor);
}

void VLMVideoView::voiceStop()
{
    if (m_voiceView)
        m_voiceView->hide();
    if (m_voiceTimer)
        m_voiceTimer->stop();
    setBorder(0, kSpeakingColor);
}

void VLMVideoView::setBorder(int width, const QColor &color)
{
    m_borderWidth = width;
    m_borderColor = color;
    update();
}

// Quality 3 selects net_signal_3, while 7 or -1 selects net_signal_0. Tiles without the icon
// ignore the call.
void VLMVideoView::updataNetWith(long quality)
{
    // A quality the service does not define shows as unknown.
    if (m_netImageView)
        m_netImageView->setImageName(
            QStringLiteral("net_signal_%1").arg(quality >= 0 && quality <= kWorstQuality ? quality : 0));
}

void VLMVideoView::setVideoRenderView(QWidget *view)
{
    // The old view is released only if it is still this tile's child; one that has since moved to
    // another parent is left alone.
    if (m_videoRenderView && m_videoRenderView != view && m_videoRenderView->parentWidget() == this)
        m_videoRenderView->setParent(nullptr);
    m_videoRenderView = view;
    if (view) {
        // The parent comes first because stackUnder works only between siblings, and show() comes
        // last because setParent hides the widget. Under the cover, the picture disappears
        // whenever the camera is marked as off.
        view->setParent(this);
        view->stackUnder(m_camera_closeImageView);
        view->show();
    }
    // The label is made with the first call, even one that passes null, and is kept for later
    // ones.
    if (!m_nameLabel) {
        m_nameLabel = new QLabel(QStringLiteral("name"), this);
        m_nameLabel->setTextFormat(Qt::PlainText);
        m_nameLabel->setAutoFillBackground(true);
        QFont font = m_nameLabel->font();
        font.setPixelSize(16);
        m_nameLabel->setFont(font);
        QPalette p = m_nameLabel->palette();
        p.setColor(QPalette::Window, QColor(0, 0, 0, 204));
        p.setColor(QPalette::WindowText, Qt::white);
        m_nameLabel->setPalette(p);
        m_nameLabel->show();
    }
    m_nameLabel->raise();
    updateUserNamelabel();
    placeOverlays();
}

void VLMVideoView::setOnlineUserModel(const std::optional<VLMOnlineUserModel> &member)
{
    m_onlineUserModel = member;
    updateUserNamelabel();
}

// Called both when the member is set and when the label is made, so the two can arrive in either
// order. Clearing the member leaves the last name in place.
void VLMVideoView::updateUserNamelabel()
{
    if (m_onlineUserModel && m_nameLabel) {
        m_nameLabel->setText(m_onlineUserModel->nickname);
        m_nameLabel->adjustSize();
        placeOverlays();
    }
}

QString VLMVideoView::nameText() const
{
    return m_nameLabel ? m_nameLabel->text() : QString();
}

void VLMVideoView::setIsShowMute(bool show)
{
    m_isShowMute = show;
    // On the cloud path the flag is only remembered, because there updataUserDeviceStatus drives
    // the icon. On the older path one's own tile does not show it.
    if (cloudPath())
        return;
    const bool own = m_onlineUserModel && MemberId::same(m_onlineUserModel->uasid, ownUserId());
    m_muteImageView->setVisible(show && !own);
}

void VLMVideoView::setIsShowCamera_close(bool show)
{
    m_isShowCamera_close = show;
    if (!cloudPath())
        m_camera_closeImageView->setVisible(show);
}

void VLMVideoView::applyCloudTileLook()
{
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    setBorder(1, Qt::white);
}

void VLMVideoView::setFullScreen()
{
    QWidget *host = m_delegate ? m_delegate->fullScreenHost() : nullptr;
    // Without a host nothing changes, not even the full-screen flag.
    if (!host)
        return;
    m_isFullScreen = true;
    setParent(host);
    setGeometry(host->rect());
    raise();
    // Needed because setParent has hidden the tile.
    show();
}

// Switches between modes 1 and 0; any mode other than 1 becomes 1. The client has a separate call
// for remote cameras, remote shares and the own camera. For the own share, or without a client,
// only the remembered mode changes.
void VLMVideoView::changeFillMode()
{
    const int mode = m_fillMode == 1 ? 0 : 1;
    const auto fill = static_cast<av::FillMode>(mode);
    if (m_client) {
        if (!MemberId::same(m_userID, ownUserId())) {
            if (m_isSubStream)
                m_client->setRemoteSubStreamViewFillMode(m_userID, fill);
            else
                m_client->setRemoteViewFillMode(m_userID, fill);
        } else if (!m_isSubStream) {
            m_client->setLocalViewFillMode(fill);
        }
    }
    m_fillMode = mode;
}

void VLMVideoView::closeMic()
{
    // The member id comes from the tile's user id on the cloud path and from the member model on
    // the older one. If it is empty, no command is sent.
    const QString target = cloudPath() ? m_userID : (m_onlineUserModel ? m_onlineUserModel->uasid : QString());
    if (!target.isEmpty())
        m_room->socketSendExecuteDisabledMicToUserID(target);
}

bool VLMVideoView::isSpeakingShown() const
{
    return m_voiceView ? !m_voiceView->isHidden() : m_borderWidth > 0;
}

bool VLMVideoView::isHidePending() const
{
    return m_voiceTimer && m_voiceTimer->isActive();
}

bool VLMVideoView::isMuteShown() const
{
    return !m_muteImageView->isHidden();
}

bool VLMVideoView::isCameraCoverShown() const
{
    return !m_camera_closeImageView->isHidden();
}

QString VLMVideoView::netImageName() const
{
    return m_netImageView ? m_netImageView->imageName() : QString();
}

void VLMVideoView::menuNeedsUpdate()
{
    // Rebuilt each time the menu is about to open, so that a change of role or member shows in the
    // entries.
    m_menu->clear();
    const bool cloud = cloudPath();
    const QString member = cloud ? m_userID : (m_onlineUserModel ? m_onlineUserModel->uasid : QString());
    const QStringList titles = menuTitles(cloud, m_live.selfIsHost() || m_live.isCompere(), member, ownUserId());
    for (const QString &title : titles) {
        QAction *action = m_menu->addAction(title);
        // Every title other than the scaling one is wired to closeMic, so a new entry needs its
        // own branch here.
        if (title == QLatin1String("切换缩放模式"))
            connect(action, &QAction::triggered, this, &VLMVideoView::changeFillMode);
        else
            connect(action, &QAction::triggered, this, &VLMVideoView::closeMic);
    }
}

void VLMVideoView::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    // Without a wall a tile only goes full screen and back.
    const RoomLayout layout = m_delegate ? m_delegate->wallLayout() : RoomLayout::Wall;
    const TileLayout status = m_delegate ? m_delegate->wallLayoutStatus() : TileLayout::Average;
    switch (doubleClickAction(m_isFullScreen, layout, status, m_isMainView)) {
    case DoubleClick::LeaveFullScreen:
        // Cleared before the layout pass, which reads this flag from each tile.
        m_isFullScreen = false;
        // The delegate type is no widget, so a cross-cast finds out whether the delegate is one as
        // well. Without a delegate the cast gives null and the tile keeps its parent.
        if (auto *wall = dynamic_cast<QWidget *>(m_delegate))
            setParent(wall);
        if (m_delegate)
            m_delegate->updateLayout();
        // The return to the wall hid the tile, and the layout pass shows only tiles that received
        // a frame.
        show();
        break;
    case DoubleClick::MakeMain:
        if (m_delegate)
            m_delegate->cellDoubleClickWithVideoView(this);
        break;
    case DoubleClick::FullScreen:
        setFullScreen();
        break;
    case DoubleClick::Nothing:
        break;
    }
}

void VLMVideoView::contextMenuEvent(QContextMenuEvent *event)
{
    m_menu->popup(event->globalPos());
}

void VLMVideoView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
}

void VLMVideoView::placeOverlays()
{
    const int w = width();
    const int h = height();
    if (m_contentView)
        m_contentView->setGeometry(rect());
    // The inset of 2 pixels leaves part of the border visible, since the tile paints it beneath
    // its children.
    if (m_videoRenderView)
        m_videoRenderView->setGeometry(rect().adjusted(2, 2, -2, -2));
    m_camera_closeImageView->setGeometry(rect());
    m_muteImageView->setGeometry(10, 10, 24, 30);
    // The voice icon exists exactly when the network icon does, so one check covers both. On a
    // tile 320 wide the network icon starts at 320 - 6 - 23 = 291 and the voice icon at 291 - 6 -
    // 22 = 263.
    if (m_netImageView) {
        m_netImageView->setGeometry(w - 6 - 23, 6, 23, 22);
        m_voiceView->setGeometry(m_netImageView->x() - 6 - 22, 6, 22, 22);
    }
    if (m_nameLabel)
        m_nameLabel->setGeometry(5, h - 2 - 20, m_nameLabel->sizeHint().width(), 20);
}

void VLMVideoView::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (m_borderWidth <= 0)
        return;
    QPainter painter(this);
    QPen pen(m_borderColor, m_borderWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    // A pen is centred on its line, so the rectangle moves in by half the width. At width 3 the
    // inset is 1.5 and the stroke fills the outer 3 pixels without being clipped.
    const qreal half = m_borderWidth / 2.0;
    painter.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
}
