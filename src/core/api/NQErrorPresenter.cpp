// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "api/NQErrorPresenter.h"

#include "session/PZSingleton.h"
#include "ui/ToastHUD.h"

#include <QApplication>
#include <QDebug>

namespace NQErrorPresenter {
namespace {

Presenter &current()
{
    static Presenter presenter;
    return presenter;
}

} // namespace

void setPresenter(Presenter presenter)
{
    current() = std::move(presenter);
}

void present(int alertType, const QString &message)
{
    if (alertType < 1 || alertType > 3)
        return;
    if (current()) {
        current()(alertType, message);
        return;
    }
    // Without an interface (command-line tools) there is nothing to show it on.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        qWarning().noquote() << QStringLiteral("API error (alert type %1): %2").arg(alertType).arg(message);
        return;
    }
    if (alertType == 1)
        ToastHUD::showError(message);
    else
        PZSingleton::showAlertWithContent(message);
}

} // namespace NQErrorPresenter
