// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/api/NQErrorPresenter.h"

#include "core/models/ServerText.h"
#include "core/session/PZSingleton.h"

#include <QDebug>

namespace NQErrorPresenter {

void present(NQAlertType alertType, const QString &message)
{
    if (alertType != NQAlertType::Toast && alertType != NQAlertType::Alert && alertType != NQAlertType::ModalAlert)
        return;
    AlertPresenter *presenter = PZSingleton::getInstance()->alertPresenter();
    if (!presenter) {
        // Without an interface (command-line tools) there is nothing to show it on.
        qWarning().noquote()
            << QStringLiteral("API error (alert type %1): %2").arg(int(alertType)).arg(ServerText::logged(message));
        return;
    }
    if (alertType == NQAlertType::Toast)
        presenter->showErrorToast(message);
    else
        PZSingleton::showAlertWithContent(message);
}

} // namespace NQErrorPresenter
