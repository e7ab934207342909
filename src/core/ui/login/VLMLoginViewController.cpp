// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/ui/login/VLMLoginViewController.h"

#include "core/settings/AppSettings.h"
#include "core/tools/PlatformHelpers.h"
#include "core/ui/ButtonStyle.h"
#include "core/ui/ImageCatalogue.h"
#include "core/ui/login/VLMLoginQRCodeViewController.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QUrl>
#include <QVBoxLayout>

VLMLoginViewController::VLMLoginViewController(UserSession &session, QWidget *userNameTab, QWidget *meetingNumberTab,
                                               QWidget *parent)
    : QWidget(parent)
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    m_logoBtn = new QPushButton(QStringLiteral("Velmora"), this);
    m_logoBtn->setFlat(true);
    m_logoBtn->setFixedHeight(70);
    m_logoBtn->setIcon(ImageCatalogue::icon(QStringLiteral("barImage")));
    m_logoBtn->setIconSize(QSize(40, 40));
    m_logoBtn->setStyleSheet(
        QStringLiteral("font-size: 24px; font-weight: bold; color: rgb(0,148,140); border: none;"));
    connect(m_logoBtn, &QPushButton::clicked, this, &VLMLoginViewController::logoBtnClick);
    root->addWidget(m_logoBtn);

    m_qrVC = new VLMLoginQRCodeViewController(session, this);
    connect(m_qrVC, &VLMLoginQRCodeViewController::loginFinished, this, &VLMLoginViewController::loginFinished);
    connect(m_qrVC, &VLMLoginQRCodeViewController::quitRequested, this, &VLMLoginViewController::quitRequested);
    m_unVC = userNameTab ? userNameTab : new QWidget(this);
    m_customVC = meetingNumberTab ? meetingNumberTab : new QWidget(this);
    for (QWidget *tab : {static_cast<QWidget *>(m_qrVC), m_unVC, m_customVC})
        root->addWidget(tab, 1);
    m_unVC->hide();
    m_customVC->hide();

    m_bottomView = new QWidget(this);
    m_bottomView->setAttribute(Qt::WA_StyledBackground);
    m_bottomView->setStyleSheet(QStringLiteral("background: rgb(204,204,204);"));
    auto *bar = new QHBoxLayout(m_bottomView);
    bar->setContentsMargins(0, 1, 0, 0);
    bar->setSpacing(1);
    const struct {
        QPushButton **button;
        int tag;
        const char *title;
    } tabs[] = {{&m_qrCodeBtn, kQrTag, "扫码登录"},
                {&m_unBtn, kUserNameTag, "账号登录"},
                {&m_customBtn, kMeetingTag, "会议号登录"}};
    for (const auto &t : tabs) {
        *t.button = new QPushButton(QString::fromUtf8(t.title), m_bottomView);
        (*t.button)->setFixedHeight(40);
        (*t.button)->setProperty("tag", t.tag);
        const int tag = t.tag;
        connect(*t.button, &QPushButton::clicked, this, [this, tag] { selectBtnClick(tag); });
        bar->addWidget(*t.button);
    }
    root->addWidget(m_bottomView);
    setSelected(m_qrCodeBtn, true);
    setSelected(m_unBtn, false);
    setSelected(m_customBtn, false);
}

QPushButton *VLMLoginViewController::tabButton(int tag) const
{
    switch (tag) {
    case kQrTag:
        return m_qrCodeBtn;
    case kUserNameTag:
        return m_unBtn;
    case kMeetingTag:
        return m_customBtn;
    default:
        return nullptr;
    }
}

void VLMLoginViewController::setSelected(QPushButton *button, bool selected)
{
    const QColor brand(0, 148, 140);
    ButtonStyle::filled(button, selected ? brand : QColor(Qt::white), selected ? QColor(Qt::white) : brand, 0);
    PlatformHelpers::setStyleFragment(button, QStringLiteral("font"), QStringLiteral("font-size: 15px;"));
}

void VLMLoginViewController::selectBtnClick(int tag)
{
    QPushButton *chosen = tabButton(tag);
    if (!chosen)
        return;
    for (int t : {kQrTag, kUserNameTag, kMeetingTag})
        setSelected(tabButton(t), t == tag);
    // Switching tabs neither stops nor restarts the QR code's timers.
    m_qrVC->setVisible(tag == kQrTag);
    m_unVC->setVisible(tag == kUserNameTag);
    m_customVC->setVisible(tag == kMeetingTag);
}

void VLMLoginViewController::logoBtnClick()
{
    emit websiteRequested(QUrl(AppSettings::value(AppSettings::kWebSite)));
}

void VLMLoginViewController::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        m_qrVC->getQRImage();
}
