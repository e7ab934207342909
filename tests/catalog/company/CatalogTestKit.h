// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// What the catalog page tests share: the host of the demo company logged in against the stand-in, a sheet shown as
// the active window with the pointer over it, and the user scrolling a list to its top or bottom.

#include "catalog/company/VLMScrollPaging.h"
#include "core/api/NQAPIClient.h"
#include "core/session/UserSession.h"

#include "SignedIn.h"
#include "Standin.h"
#include "StandinSupport.h"
#include "TestSettings.h"
#include "TestWaits.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QScrollBar>
#include <QTest>

namespace CatalogTestKit {

// Signs the session in as the host of the demo company and hands it to the API client; the stand-in was started by
// TestSupport::startStandin.
inline void logInCompanyHost(standin::Standin &standin, UserSession &session)
{
    TestSupport::signInAs(standin, session, QStringLiteral("10001"));
    UserModel user = *session.usermodel();
    user.company.uas_company_id = QStringLiteral("9001");
    user.company.title = QStringLiteral("杏林医学教育");
    session.setUsermodel(user);
    session.setScreen_height(700);
    NQAPIClient::sharedInstance()->setSession(&session);
    VLMScrollPaging::setPauseMs(30);
}

inline void setActive(QWidget *window, bool active)
{
    QEvent event(active ? QEvent::WindowActivate : QEvent::WindowDeactivate);
    QApplication::sendEvent(window, &event);
}

// Shows the sheet 350 x 700 as the active window with the pointer over it.
inline bool showActive(QWidget *sheet)
{
    sheet->resize(350, 700);
    sheet->show();
    if (!QTest::qWaitForWindowExposed(sheet, TestSupport::timeoutMs()))
        return false;
    setActive(sheet->window(), true);
    QCursor::setPos(sheet->mapToGlobal(sheet->rect().center()));
    return true;
}

// The user scrolls the list to its top or its bottom.
inline void scrollTo(VLMScrollPaging *paging, QAbstractItemView *list, bool bottom)
{
    list->doItemsLayout(); // rows that have just arrived are laid out before the user gets to them
    QScrollBar *bar = list->verticalScrollBar();
    bar->setValue(bottom ? bar->maximum() : 0);
    paging->liveScroll();
}

inline QStringList params(standin::Standin &standin, const QString &path, const QString &name)
{
    QStringList values;
    for (const standin::Request &r : standin.http().requestsFor(path))
        values << r.param(name);
    return values;
}

} // namespace CatalogTestKit
