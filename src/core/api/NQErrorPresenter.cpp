// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "api/NQErrorPresenter.h"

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
    qWarning().noquote() << QStringLiteral("API error (alert type %1): %2").arg(alertType).arg(message);
}

} // namespace NQErrorPresenter
