// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// How the data-engine base shows an error when its caller asks for it: alert type 1 an error toast, 2 and 3 a
// modal alert "提示" with "确定". Tests may replace the presenter to record what would be shown.

#include <QString>

#include <functional>

namespace NQErrorPresenter {

using Presenter = std::function<void(int alertType, const QString &message)>;

// Replaces the presenter; an empty one restores the toast and alert.
void setPresenter(Presenter presenter);
// Shows the message as the alert type asks; alert type 0 (and any unknown type) shows nothing.
void present(int alertType, const QString &message);

} // namespace NQErrorPresenter
