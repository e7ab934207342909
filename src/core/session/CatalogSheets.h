// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The catalog sheets that pages of the product's web site open through the script bridge (the company page's
// "openactivityview" and "datetime" commands). The catalog builds the sheets; the application (its composition root)
// implements this and gives it to the bridge dispatcher (VLMJSManager::setCatalogSheets). Each sheet is shown
// window-modal over `page`, the widget of the web page that asked; a sheet the application does not give yet is
// not opened.

#include <QString>

#include <functional>

class QWidget;

class CatalogSheets {
public:
    virtual ~CatalogSheets();

    // "companylive": the company's all-lives sheet; `jsonStr` is the page's data, the JSON text of one object.
    virtual void showCompanyLives(QWidget *page, const QString &jsonStr) = 0;
    // "mycreatedlive": the sheet of the user's created lives.
    virtual void showMyCreatedLives(QWidget *page) = 0;
    // "createlivemeeting": asks the company's live settings (with "加载中" over the page; a failure's text in the
    // error overlay) and opens the create-a-live form with the page's data `jsonStr`. `created` runs once the form
    // has created a live.
    virtual void showCreateLiveForm(QWidget *page, const QString &jsonStr, std::function<void()> created) = 0;
    // "datetime": the date and time picker without a preset; `picked` runs with the chosen moment as
    // "yyyy-MM-dd HH:mm:ss" when the user confirms, not at all when the picker is cancelled.
    virtual void showDatePicker(QWidget *page, std::function<void(const QString &picked)> picked) = 0;
};
