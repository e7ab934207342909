// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/web/VLMCustomMeetViewController.h"

#include "core/login/VLMLoginDataEngine.h"
#include "core/session/AppWindows.h"
#include "core/session/UserSession.h"
#include "core/tools/PlatformHelpers.h"
#include "core/ui/ButtonStyle.h"
#include "core/ui/HNQProgressHUD.h"
#include "core/web/VLMLiveTestViewController.h"

#include <QFormLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString text(const QJsonValue &value)
{
    return value.isDouble() ? QString::number(value.toInteger()) : value.toString();
}

QLabel *panelLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAttribute(Qt::WA_StyledBackground);
    label->setStyleSheet(QStringLiteral("background-color: rgb(231, 235, 241); border-radius: 5px; padding: 6px;"));
    return label;
}

QPushButton *meetButton(const QString &title, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    ButtonStyle::filled(button, QColor(0, 148, 140), Qt::white, 10);
    PlatformHelpers::setStyleFragment(button, QStringLiteral("font"),
                                      QStringLiteral("font-size: 20pt; min-height: 40px;"));
    return button;
}

} // namespace

QString VLMCustomMeetViewController::speakerNames(const QJsonObject &detail)
{
    QStringList names;
    for (const QJsonValue &speaker : detail.value(QStringLiteral("speakers")).toArray())
        names << speaker.toObject().value(QStringLiteral("nickname")).toString();
    return names.join(QLatin1Char(','));
}

VLMCustomMeetViewController::VLMCustomMeetViewController(const UserSession &session, AppWindows &windows,
                                                         QWidget *parent)
    : QWidget(parent), m_windows(windows), m_detail(session.getWebinarLiveDetail().value_or(QJsonObject()))
{
    m_meetNumberlabel = panelLabel(this);
    m_titleLabel = panelLabel(this);
    m_startLabel = panelLabel(this);
    m_endLabel = panelLabel(this);
    m_adminLabel = panelLabel(this);
    m_fieldLabel = panelLabel(this);
    m_speakerLabel = panelLabel(this);
    m_meetTestBtn = meetButton(QStringLiteral("会前测试"), this);
    m_startMeetBtn = meetButton(QStringLiteral("开始会议"), this);

    m_meetNumberlabel->setText(QStringLiteral("会议编号：%1").arg(text(m_detail.value(QStringLiteral("meetingID")))));
    m_titleLabel->setText(m_detail.value(QStringLiteral("topic")).toString());
    m_startLabel->setText(m_detail.value(QStringLiteral("start_time")).toString());
    m_endLabel->setText(m_detail.value(QStringLiteral("end_time")).toString());
    m_adminLabel->setText(
        m_detail.value(QStringLiteral("admin")).toObject().value(QStringLiteral("nickname")).toString());
    m_fieldLabel->setText(m_detail.value(QStringLiteral("segments")).toString());
    m_speakerLabel->setText(speakerNames(m_detail));

    auto *root = new QVBoxLayout(this);
    root->addWidget(m_meetNumberlabel);
    root->addWidget(m_titleLabel);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("开始时间"), m_startLabel);
    form->addRow(QStringLiteral("结束时间"), m_endLabel);
    form->addRow(QStringLiteral("管理员"), m_adminLabel);
    form->addRow(QStringLiteral("领域"), m_fieldLabel);
    form->addRow(QStringLiteral("讲者"), m_speakerLabel);
    root->addLayout(form);
    root->addStretch(1);
    root->addWidget(m_meetTestBtn);
    root->addWidget(m_startMeetBtn);

    connect(m_startMeetBtn, &QPushButton::clicked, this, &VLMCustomMeetViewController::startMeetBtnClick);
    connect(m_meetTestBtn, &QPushButton::clicked, this, &VLMCustomMeetViewController::meetTestBtnClick);
}

void VLMCustomMeetViewController::startMeetBtnClick()
{
    const QString meetingId = text(m_detail.value(QStringLiteral("meetingID")));
    const QString liveId = text(m_detail.value(QStringLiteral("admin")).toObject().value(QStringLiteral("live_id")));
    // A detail without its meeting or live opens nothing.
    if (meetingId.isEmpty() || liveId.isEmpty()) {
        HNQProgressHUD::showError(QStringLiteral("会议信息不完整"), this);
        return;
    }
    if (m_checking)
        return;
    m_checking = true;
    HNQProgressHUD::showMessage(QStringLiteral("加载中"), this);
    QPointer<VLMCustomMeetViewController> self(this);
    VLMLoginDataEngine::webinarChecklivetimeWithControl(
        this, {{QStringLiteral("meeting_id"), meetingId}},
        [self, liveId](const QJsonObject &, const std::optional<NQAPIError> &error) {
            if (!self)
                return;
            self->m_checking = false;
            HNQProgressHUD::dismiss();
            if (error) {
                HNQProgressHUD::showError(error->description, self);
                return;
            }
            self->m_windows.launchLiveWithID(liveId, self->m_detail.value(QStringLiteral("title")).toString(), self);
        });
}

void VLMCustomMeetViewController::meetTestBtnClick()
{
    if (m_liveTest) {
        m_liveTest->raise();
        return;
    }
    m_liveTest = new VLMLiveTestViewController;
    m_liveTest->setUrlStr(QUrl(m_detail.value(QStringLiteral("test_url")).toString()));
    m_liveTest->setAttribute(Qt::WA_DeleteOnClose);
    m_liveTest->setWindowModality(Qt::ApplicationModal);
    m_liveTest->show();
}
