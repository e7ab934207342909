// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/ui/login/VLMLoginUserNameViewController.h"

#include "core/login/VLMLoginDataEngine.h"
#include "core/session/PZSingleton.h"
#include "core/ui/login/VLMLoginCompletion.h"
#include "core/ui/login/VLMLoginTabStyle.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

VLMLoginUserNameViewController::VLMLoginUserNameViewController(UserSession &session, QWidget *parent)
    : QWidget(parent), m_session(session)
{
    m_userNameTF = new QLineEdit(this);
    m_userNameTF->setPlaceholderText(QStringLiteral("用户名"));
    m_passwordTF = new QLineEdit(this);
    m_passwordTF->setPlaceholderText(QStringLiteral("密码"));
    m_passwordTF->setEchoMode(QLineEdit::Password);
    m_loginBtn = VLMLoginTabStyle::loginButton(this);
    VLMLoginTabStyle::layOut(this, {m_userNameTF, m_passwordTF}, m_loginBtn);
    connect(m_loginBtn, &QPushButton::clicked, this, &VLMLoginUserNameViewController::loginbtnHandler);
    connect(m_passwordTF, &QLineEdit::returnPressed, this, &VLMLoginUserNameViewController::loginbtnHandler);
}

void VLMLoginUserNameViewController::loginbtnHandler()
{
    if (m_sending)
        return;
    // Only the empty text counts as empty: blanks are sent as typed.
    if (m_userNameTF->text().isEmpty()) {
        PZSingleton::showAlertWithContent(QStringLiteral("请输入用户名"), window());
        return;
    }
    if (m_passwordTF->text().isEmpty()) {
        PZSingleton::showAlertWithContent(QStringLiteral("请输入密码"), window());
        return;
    }
    m_sending = true;
    QPointer<VLMLoginUserNameViewController> self(this);
    VLMLoginDataEngine::loginWithControl(
        this, m_userNameTF->text(), m_passwordTF->text(),
        [self](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
            if (!self)
                return;
            self->m_sending = false;
            if (error) {
                PZSingleton::showAlertWithContent(error->description, self->window());
                return;
            }
            if (!VLMLoginCompletion::storeSession(self->m_session, reply.value(QStringLiteral("data")).toObject(),
                                                  self)) {
                PZSingleton::showAlertWithContent(QStringLiteral("登录失败"), self->window());
                return;
            }
            self->stepOne();
        });
}

void VLMLoginUserNameViewController::stepOne()
{
    VLMLoginCompletion::finishLoginTab(
        m_session, this, [this] { luanchLiveListWindow(); }, [this] { emit quitRequested(); });
}

void VLMLoginUserNameViewController::luanchLiveListWindow()
{
    emit loginFinished();
}
