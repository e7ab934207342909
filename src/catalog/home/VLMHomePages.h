// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The pages of other parts of the client that the home window shows: the company page, the own-meeting detail and
// the account panel. The application gives them; a page it does not give (none) leaves its mode showing the lists.

#include <functional>

class QWidget;

class VLMHomePages {
public:
    virtual ~VLMHomePages();

    // The company's web page, made for the parent; none when there is no such page.
    [[nodiscard]] virtual QWidget *companyPage(QWidget *parent) = 0;
    // Loads (again) the company's address into a page made by companyPage().
    virtual void loadCompanyUrl(QWidget *companyPage) = 0;
    // The detail of the own meeting (meeting-number login), made for the parent; none when there is no such page.
    [[nodiscard]] virtual QWidget *meetingDetailPage(QWidget *parent) = 0;
    // The account panel laid over `over`; `onClose` runs when it closes. None when there is no panel.
    [[nodiscard]] virtual QWidget *accountPanel(QWidget *over, std::function<void()> onClose) = 0;
};
