// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/ui/login/VLMCustomViewController.h"

#include "core/login/VLMLoginDataEngine.h"
#include "core/session/PZSingleton.h"
#include "core/session/UserSession.h"
#include "core/settings/AppSettings.h"
#include "core/ui/HNQProgressHUD.h"
#include "core/ui/login/VLMLoginCompletion.h"
#include "core/ui/login/VLMLoginTabStyle.h"

#include <QDateTime>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

VLMCustomViewController::VLMCustomViewController(UserSession &session, QWidget *parent)
    : QWidget(parent), m_session(session)
{
    m_emailTF = new QLineEdit(this);
    m_emailTF->setPlaceholderText(QStringLiteral("邮箱"));
    m_meetNumberTF = new QLineEdit(this);
    m_meetNumberTF->setPlaceholderText(QStringLiteral("会议编号"));
    m_personCountTF = new QLineEdit(this);
    m_personCountTF->setPlaceholderText(QStringLiteral("参会人数"));
    m_loginBtn = VLMLoginTabStyle::loginButton(this);
    VLMLoginTabStyle::layOut(this, {m_emailTF, m_meetNumberTF, m_personCountTF}, m_loginBtn);
    connect(m_loginBtn, &QPushButton::clicked, this, &VLMCustomViewController::loginBtnClick);
}

void VLMCustomViewController::fail(const QString &text, bool onWindow)
{
    m_busy = false;
    HNQProgressHUD::dismiss();
    if (onWindow)
        PZSingleton::showAlertWithContent(text, window());
    else
        PZSingleton::showAlertWithContent(text);
}

void VLMCustomViewController::loginBtnClick()
{
    if (m_busy)
        return;
    const std::pair<QLineEdit *, const char *> checks[] = {
        {m_emailTF, "请输入邮箱"}, {m_meetNumberTF, "请输入会议编号"}, {m_personCountTF, "请输入参会人数"}};
    for (const auto &[field, message] : checks) {
        if (field->text().isEmpty()) {
            PZSingleton::showAlertWithContent(QString::fromUtf8(message), window());
            return;
        }
    }
    const QString key = AppSettings::value(AppSettings::kWebinarSigningKey);
    if (key.isEmpty()) {
        qWarning("meeting-number login: no signing key is configured");
        PZSingleton::showAlertWithContent(QStringLiteral("会议登录暂不可用"), window());
        return;
    }
    const QVariantMap parameters = VLMLoginDataEngine::webinarLoginParameters(
        m_emailTF->text(), m_personCountTF->text(), QDateTime::currentSecsSinceEpoch(),
        AppSettings::value(AppSettings::kWebinarAppId), key);
    m_busy = true;
    HNQProgressHUD::showMessage(QStringLiteral("加载中"), this);
    QPointer<VLMCustomViewController> self(this);
    VLMLoginDataEngine::webinarLoginWithControl(
        this, parameters, [self](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
            if (!self)
                return;
            if (error) {
                self->fail(error->description, true);
                return;
            }
            if (!VLMLoginCompletion::storeSession(self->m_session, reply.value(QStringLiteral("data")).toObject(),
                                                  self)) {
                self->fail(QStringLiteral("登录失败"), true);
                return;
            }
            self->stepOne();
        });
}

void VLMCustomViewController::stepOne()
{
    // The tab's "加载中" stays up through the steps and the detail's fetch (one overlay), and the meeting detail
    // stored before is replaced only by the new one: a failed fetch keeps it.
    VLMLoginCompletion::finishLoginTab(
        m_session, this, [this] { getLiveDetail(); },
        [this] {
            m_busy = false;
            HNQProgressHUD::dismiss();
            emit quitRequested();
        },
        {.spinner = false, .clearMeetingDetail = false});
}

void VLMCustomViewController::getLiveDetail()
{
    QPointer<VLMCustomViewController> self(this);
    VLMLoginDataEngine::webinarGetLiveWithController(
        this, {{QStringLiteral("liveId"), m_meetNumberTF->text()}},
        [self](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
            if (!self)
                return;
            // The session is stored already; a failed detail leaves the login window open with its fields.
            const QJsonValue data = reply.value(QStringLiteral("data"));
            if (error || !data.isObject()) {
                self->fail(error ? error->description : QStringLiteral("会议信息获取失败"), false);
                return;
            }
            self->m_busy = false;
            HNQProgressHUD::dismiss();
            self->m_session.setWebinarLiveDetailWith(data.toObject());
            self->luanchLiveListWindow();
        });
}

void VLMCustomViewController::luanchLiveListWindow()
{
    emit loginFinished();
}
