// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// How the data-engine base shows an error when its caller asks for it: an error toast, or a modal alert "提示" with
// "确定", through the session's alert presenter. Without a presenter (command-line tools) the error is logged.

#include "core/api/NQBaseDataEngine.h"

#include <QString>

namespace NQErrorPresenter {

// Shows the message as the alert type asks; NQAlertType::None (and any unknown type) shows nothing.
void present(NQAlertType alertType, const QString &message);

} // namespace NQErrorPresenter
