// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/web/VLMWebPageHost.h"

#include "core/settings/WebSite.h"
#include "core/web/VLMJSManager.h"
#include "platform/web/WebPageView.h"

#include <QPointer>

namespace VLMWebPageHost {

WebPageView *makeView(QWidget *controller)
{
    auto *view = new WebPageView(controller);
    view->setTrustedSite(&WebSite::isOwnSite);
    return view;
}

WebPageView *makeBridgedView(QWidget *controller)
{
    WebPageView *view = makeView(controller);
    // The connection ends with the controller: messages after it has gone are dropped.
    QObject::connect(view, &WebPageView::bridgeMessage, controller, [controller, view](const QString &text) {
        VLMJSManager::shareManager()->solveJSActivityWithControl(controller, view, text);
    });
    return view;
}

void presentAsSheet(QWidget *sheet, QWidget *over)
{
    QWidget *window = over ? over->window() : nullptr;
    sheet->setParent(window, window ? Qt::Sheet : Qt::Window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    if (window)
        sheet->setWindowModality(Qt::WindowModal);
    sheet->show();
}

} // namespace VLMWebPageHost
