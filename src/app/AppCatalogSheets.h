// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The catalog sheets that the company page's bridge commands open: the company's all-lives sheet, the user's
// created lives, the create-a-live form (after the company's live settings) and the date and time picker. Sheets
// that close on quit close when the application delegate says quitting is certain.

#include "core/session/CatalogSheets.h"

#include <QObject>

class AppDelegate;
class AppWindows;
class UserSession;

class AppCatalogSheets : public QObject, public CatalogSheets {
public:
    // The sheets open their lives through `windows`.
    AppCatalogSheets(AppDelegate &delegate, UserSession &session, AppWindows &windows, QObject *parent = nullptr);

    void showCompanyLives(QWidget *page, const QString &jsonStr) override;
    void showMyCreatedLives(QWidget *page) override;
    void showCreateLiveForm(QWidget *page, const QString &jsonStr, std::function<void()> created) override;
    void showDatePicker(QWidget *page, std::function<void(const QString &picked)> picked) override;

private:
    AppDelegate &m_delegate;
    UserSession &m_session;
    AppWindows &m_windows;
};
