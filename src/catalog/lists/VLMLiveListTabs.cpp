// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "catalog/lists/VLMLiveListTabs.h"

#include "catalog/lists/VLMLiveListNowViewController.h"
#include "catalog/lists/VLMLiveListRules.h"

#include <QTabBar>

VLMLiveListTabs::VLMLiveListTabs(UserSession &session, VLMLiveListNowViewControllerDelegate *delegate, QWidget *parent)
    : QTabWidget(parent)
{
    setDocumentMode(true);
    setMovable(false);
    tabBar()->setExpanding(true);
    m_now = new VLMLiveListNowViewController(session, VLMLiveListRules::kStatusNow, delegate, this);
    m_impend = new VLMLiveListNowViewController(session, VLMLiveListRules::kStatusImpend, delegate, this);
    addTab(m_now, VLMLiveListRules::kNowTabLabel);
    addTab(m_impend, VLMLiveListRules::kImpendTabLabel);
}

void VLMLiveListTabs::refreshSelected()
{
    if (VLMLiveListRules::refreshStatusForSelectedTab(tabText(currentIndex())) == VLMLiveListRules::kStatusNow)
        m_now->refreshData();
    else
        m_impend->refreshData();
}
