// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "app/AppCatalogSheets.h"

#include "catalog/company/CatalogSheet.h"
#include "catalog/company/VLMAllLiveController.h"
#include "catalog/company/VLMMyCreatLiveController.h"
#include "catalog/create/VLMCreateLiveDataEngine.h"
#include "catalog/create/VLMCreateLiveViewController.h"
#include "catalog/create/VLMSelectDateController.h"
#include "core/session/UserSession.h"
#include "core/ui/HNQProgressHUD.h"
#include "core/ui/app/AppDelegate.h"

#include <QPointer>

AppCatalogSheets::AppCatalogSheets(AppDelegate &delegate, UserSession &session, AppWindows &windows, QObject *parent)
    : QObject(parent), m_delegate(delegate), m_session(session), m_windows(windows)
{ }

void AppCatalogSheets::showCompanyLives(QWidget *page, const QString &jsonStr)
{
    auto *sheet = new VLMAllLiveController(m_session, m_windows, jsonStr);
    connect(&m_delegate, &AppDelegate::exitVelmora, sheet, &VLMAllLiveController::back);
    CatalogSheet::present(m_session, sheet, page);
}

void AppCatalogSheets::showMyCreatedLives(QWidget *page)
{
    auto *sheet = new VLMMyCreatLiveController(m_session, m_windows);
    connect(&m_delegate, &AppDelegate::exitVelmora, sheet, &VLMMyCreatLiveController::back);
    CatalogSheet::present(m_session, sheet, page);
}

void AppCatalogSheets::showCreateLiveForm(QWidget *page, const QString &jsonStr, std::function<void()> created)
{
    HNQProgressHUD::showMessage(QStringLiteral("加载中"), page);
    const auto &user = m_session.usermodel();
    const QPointer<QWidget> guard(page);
    VLMCreateLiveDataEngine::companySeeting(
        user ? user->company.uas_company_id : QString(), page,
        [this, guard, jsonStr, created](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
            if (!guard)
                return;
            if (error) {
                HNQProgressHUD::showError(NQBaseDataEngine::messageForError(reply, *error), guard);
                return;
            }
            HNQProgressHUD::dismiss();
            auto *form = new VLMCreateLiveViewController(
                m_session, jsonStr, reply.value(QStringLiteral("data")).toObject(), [created](const QString &) {
                    if (created)
                        created();
                });
            connect(&m_delegate, &AppDelegate::exitVelmora, form, &VLMCreateLiveViewController::back);
            CatalogSheet::present(m_session, form, guard);
        });
}

void AppCatalogSheets::showDatePicker(QWidget *page, std::function<void(const QString &picked)> picked)
{
    CatalogSheet::present(m_session, new VLMSelectDateController(QString(), std::move(picked)), page);
}
