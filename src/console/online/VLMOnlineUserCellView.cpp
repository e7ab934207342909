// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/online/VLMOnlineUserCellView.h"

#include "core/models/MemberId.h"
#include "core/models/ServerText.h"
#include "core/session/PZSingleton.h"
#include "core/settings/AppSettings.h"
#include "core/ui/ButtonStyle.h"
#include "core/ui/ImageView.h"
#include "core/ui/RemoteImage.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>

namespace {

constexpr int kAvatar = 30;
constexpr int kActionWidth = 72;
constexpr int kIconWidth = 10;
constexpr int kSwitchWidth = 36;
constexpr int kSwitchHeight = 24;

// The platform a member watches on, as its icon's tooltip says.
QString platformName(const QString &platform)
{
    if (platform == QLatin1String("wechat"))
        return QStringLiteral("微信");
    if (platform == QLatin1String("web"))
        return QStringLiteral("网页");
    if (platform == QLatin1String("android_tv"))
        return QStringLiteral("电视");
    return {};
}

// Addresses that begin with "//" get a scheme, bare paths load nothing; only https is fetched from outside the machine
// (plain http only from a loopback host, the local stand-in).
QString avatarAddressOf(const QString &avatar)
{
    if (avatar.isEmpty())
        return {};
    if (avatar.startsWith(QLatin1String("https://")))
        return avatar;
    if (avatar.startsWith(QLatin1String("//")))
        return QStringLiteral("https:") + avatar;
    if (avatar.startsWith(QLatin1String("http://")))
        return AppSettings::isLoopbackHost(QUrl(avatar).host()) ? avatar : QStringLiteral("https://") + avatar.mid(7);
    // A bare path names no host: putting a scheme in front would look its first segment up as one.
    return {};
}

} // namespace

VLMOnlineUserCellViewDelegate::~VLMOnlineUserCellViewDelegate() = default;

VLMOnlineUserCellView::VLMOnlineUserCellView(const LiveContext &live, const UserSession &session, QWidget *parent)
    : QWidget(parent), m_live(live), m_session(session)
{
    setObjectName(QStringLiteral("VLMOnlineUserCellView"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("VLMOnlineUserCellView { background: white; }"));
    m_avatarImageView = new QLabel(this);
    m_avatarImageView->setObjectName(QStringLiteral("avatarImageView"));
    m_avatarImageView->setStyleSheet(QStringLiteral("border-radius: 15px; background: #d8dce3;"));
    m_nameLabel = new QLabel(this);
    m_nameLabel->setObjectName(QStringLiteral("nameLabel"));
    m_nameLabel->setTextFormat(Qt::PlainText); // nicknames are chosen by the members
    m_deviceIconView = new ImageView(this);
    m_deviceIconView->setObjectName(QStringLiteral("deviceIconView"));
    m_upHandIconView = new ImageView(QStringLiteral("hand_raised"), this);
    m_upHandIconView->setObjectName(QStringLiteral("upHandIconView"));
    m_upHandIconView->setToolTip(QStringLiteral("举手中"));
    m_actionButton = new QPushButton(this);
    m_actionButton->setObjectName(QStringLiteral("actionButton"));
    QFont small = m_actionButton->font();
    small.setPointSize(11);
    m_actionButton->setFont(small);
    m_actionButton->setStyleSheet(QStringLiteral("color: black; background: white;"));
    m_isSpeakerView = new QWidget(this);
    m_setSpeakerBtn = new QPushButton(m_isSpeakerView);
    m_setSpeakerBtn->setObjectName(QStringLiteral("setSpeakerBtn"));
    m_setSpeakerBtn->setFixedSize(kSwitchWidth, kSwitchHeight);
    ButtonStyle::picture(m_setSpeakerBtn, QStringLiteral("off"), QString(), QSize(kSwitchWidth, kSwitchHeight));
    connect(m_actionButton, &QPushButton::clicked, this, &VLMOnlineUserCellView::actionBtnClick);
    connect(m_setSpeakerBtn, &QPushButton::clicked, this, &VLMOnlineUserCellView::setSpeakerBtnClick);
    setSpeakerImageName(QStringLiteral("off"));
}

void VLMOnlineUserCellView::setSpeakerImageName(const QString &name)
{
    m_speakerImageName = name;
    ButtonStyle::setPicture(m_setSpeakerBtn, name,
                            name == QLatin1String("on") ? QStringLiteral("取消讲者") : QStringLiteral("设为讲者"));
}

bool VLMOnlineUserCellView::controlsShown() const
{
    return !m_actionButton->isHidden() && !m_isSpeakerView->isHidden();
}

bool VLMOnlineUserCellView::handShown() const
{
    return !m_upHandIconView->isHidden();
}

void VLMOnlineUserCellView::setModel(const std::shared_ptr<VLMOnlineUserModel> &member)
{
    m_model = member;
    if (!member)
        return;
    const VLMOnlineUserModel &m = *member;
    m_nameLabel->setText(ServerText::cut(m.nickname, kMaxShownNameChars));
    m_avatarAddress = avatarAddressOf(m.avatar);
    m_avatarImageView->setProperty("placeholder", QStringLiteral("defaultAvatar"));
    // Rows are bound only while in sight; a picture asked for an earlier member and arriving late is not shown.
    RemoteImage::load(m_avatarImageView, m_avatarAddress, RemoteImage::defaultAvatar(QSize(kAvatar, kAvatar)));

    m_upHandIconView->hide();
    m_upHandIconWidth = 0;
    switch (m.interactStatus) {
    case VLMOnlineUserModel::Idle:
        m_actionButton->setText(QStringLiteral("邀请互动"));
        break;
    case VLMOnlineUserModel::HandRaised:
        m_actionButton->setText(QStringLiteral("邀请互动"));
        m_upHandIconView->show();
        m_upHandIconWidth = kIconWidth;
        break;
    case VLMOnlineUserModel::OnStage:
        m_actionButton->setText(QStringLiteral("停止互动"));
        break;
    case VLMOnlineUserModel::Invited:
        m_actionButton->setText(QStringLiteral("取消邀请"));
        break;
    default:
        break; // the title stays as it was
    }

    bool controls = m_live.selfIsHost() || m_live.isCompere();
    if (controls) {
        setSpeakerImageName(m.is_speaker == 1 ? QStringLiteral("on") : QStringLiteral("off"));
        const auto &user = m_session.usermodel();
        if ((user && MemberId::same(m.uasid, user->user_id)) || m_live.checkUserIsHostWithID(m.uasid)
            || m_live.checkUserIsCompereWithID(m.uasid))
            controls = false;
    }
    m_actionButton->setVisible(controls);
    m_isSpeakerView->setVisible(controls);

    m_actionButtonWidth = kActionWidth;
    m_deviceIconWidth = 0;
    const auto &live = m_live.liveInfo();
    const bool cloud = live && live->setupview.usesCloudPath();
    if (m.platform == QLatin1String("wechat")) {
        m_actionButtonWidth = 0;
        m_deviceIconWidth = kIconWidth;
        m_deviceIconName = QStringLiteral("111111");
    } else if (m.platform == QLatin1String("web") && (!cloud || m.is_speaker != 1)) {
        m_actionButtonWidth = 0;
        m_deviceIconWidth = kIconWidth;
        m_deviceIconName = QStringLiteral("222222");
    } else if (m.platform == QLatin1String("android_tv")) {
        m_deviceIconWidth = kIconWidth;
        m_deviceIconName = QStringLiteral("platform_tv");
    }
    m_deviceIconView->setImageName(m_deviceIconName);
    m_deviceIconView->setToolTip(platformName(m.platform));
    m_setSpeakerBtn->setEnabled(m.isSpeaking != 1);
    layoutParts();
}

void VLMOnlineUserCellView::actionBtnClick()
{
    if (m_delegate && m_model)
        m_delegate->cellViewActionButtonClickWithMode(m_model);
}

void VLMOnlineUserCellView::setSpeakerBtnClick()
{
    if (m_delegate && m_model)
        m_delegate->cellViewSpeakerButtonClick(this);
}

void VLMOnlineUserCellView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton && m_delegate && m_model)
        m_delegate->cellViewRightMouseUp(this, event->globalPosition().toPoint());
    QWidget::mouseReleaseEvent(event);
}

void VLMOnlineUserCellView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

void VLMOnlineUserCellView::layoutParts()
{
    const int h = height();
    const int w = width();
    int x = 8;
    m_avatarImageView->setGeometry(x, (h - kAvatar) / 2, kAvatar, kAvatar);
    x += kAvatar + 6;
    m_deviceIconView->setGeometry(x, (h - kIconWidth) / 2, m_deviceIconWidth, kIconWidth);
    x += m_deviceIconWidth + (m_deviceIconWidth ? 4 : 0);
    int right = w - 6;
    m_isSpeakerView->setGeometry(right - kSwitchWidth, (h - kSwitchHeight) / 2, kSwitchWidth, kSwitchHeight);
    m_setSpeakerBtn->setGeometry(0, 0, kSwitchWidth, kSwitchHeight);
    right -= kSwitchWidth + 4;
    m_actionButton->setGeometry(right - m_actionButtonWidth, (h - 24) / 2, m_actionButtonWidth, 24);
    right -= m_actionButtonWidth + (m_actionButtonWidth ? 4 : 0);
    m_upHandIconView->setGeometry(right - m_upHandIconWidth, (h - kIconWidth) / 2, m_upHandIconWidth, kIconWidth);
    right -= m_upHandIconWidth;
    m_nameLabel->setGeometry(x, 0, qMax(0, right - x - 4), h);
}
