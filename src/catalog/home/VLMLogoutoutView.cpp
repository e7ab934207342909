// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "catalog/home/VLMLogoutoutView.h"

#include "core/session/UserSession.h"
#include "core/tools/PZTools.h"
#include "core/ui/ButtonStyle.h"
#include "core/ui/RemoteImage.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kAvatarSize = 60;

QLabel *plainLabel(QWidget *parent, const QString &name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

QString VLMLogoutoutView::avatarAddress(UserSession &session, const QString &avatar)
{
    if (avatar.isEmpty())
        return {};
    if (avatar.contains(QLatin1String("http://")) || avatar.contains(QLatin1String("https://")))
        return avatar;
    return session.getCDNURLWithURL(avatar);
}

VLMLogoutoutView::VLMLogoutoutView(UserSession &session, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VLMLogoutoutView"));
    auto *outer = new QVBoxLayout(this);
    outer->setAlignment(Qt::AlignCenter);

    m_backgroundView = new QWidget(this);
    m_backgroundView->setObjectName(QStringLiteral("backgroundView"));
    m_backgroundView->setAttribute(Qt::WA_StyledBackground);
    m_backgroundView->setStyleSheet(QStringLiteral("#backgroundView { background-color: white; border-radius: 5px; }"));
    m_backgroundView->setFixedWidth(280);
    outer->addWidget(m_backgroundView, 0, Qt::AlignCenter);

    auto *card = new QVBoxLayout(m_backgroundView);
    card->setContentsMargins(20, 20, 20, 20);
    card->setSpacing(10);
    m_avatarImageView = plainLabel(m_backgroundView, QStringLiteral("avatarImageView"));
    m_avatarImageView->setFixedSize(kAvatarSize, kAvatarSize);
    m_nicknameLabel = plainLabel(m_backgroundView, QStringLiteral("nicknameLabel"));
    m_companyLabel = plainLabel(m_backgroundView, QStringLiteral("companyLabel"));
    m_versionLabel = plainLabel(m_backgroundView, QStringLiteral("versionLabel"));
    m_logoutBtn = new QPushButton(QStringLiteral("退出登录"), m_backgroundView);
    m_logoutBtn->setObjectName(QStringLiteral("logoutBtn"));
    m_logoutBtn->setFixedHeight(36);
    ButtonStyle::filled(m_logoutBtn, QColor(0, 140, 148));
    ButtonStyle::setTitleColor(m_logoutBtn, Qt::white);
    m_dismissBtn = new QPushButton(QStringLiteral("取消"), m_backgroundView);
    m_dismissBtn->setObjectName(QStringLiteral("dismissBtn"));
    m_dismissBtn->setFlat(true);
    card->addWidget(m_avatarImageView, 0, Qt::AlignCenter);
    card->addWidget(m_nicknameLabel);
    card->addWidget(m_companyLabel);
    card->addWidget(m_versionLabel);
    card->addWidget(m_logoutBtn);
    card->addWidget(m_dismissBtn);

    connect(m_logoutBtn, &QPushButton::clicked, this, &VLMLogoutoutView::logoutBtnClick);
    connect(m_dismissBtn, &QPushButton::clicked, this, &VLMLogoutoutView::dismissBtnClick);

    const auto &user = session.usermodel();
    m_nicknameLabel->setText(user ? user->nickname : QString());
    m_companyLabel->setText(user ? user->company.title : QString());
    m_versionLabel->setText(QStringLiteral("Version:%1").arg(PZTools::getAppVersion()));
    const QPixmap placeholder = RemoteImage::defaultAvatar(m_avatarImageView->size());
    const QString address = avatarAddress(session, user ? user->avatar : QString());
    if (address.isEmpty())
        m_avatarImageView->setPixmap(placeholder);
    else
        RemoteImage::load(m_avatarImageView, address, placeholder);
}

void VLMLogoutoutView::dismissBtnClick()
{
    if (m_close)
        m_close();
    hide();
    deleteLater();
}

void VLMLogoutoutView::logoutBtnClick()
{
    if (m_logout)
        m_logout();
}

void VLMLogoutoutView::mousePressEvent(QMouseEvent *event)
{
    // The cover keeps the click from the list underneath.
    event->accept();
}

void VLMLogoutoutView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 77));
}
