// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// How the data-engine base shows an error when its caller asks for it: alert type 1 an error toast, 2 and 3 a
// modal alert "提示" with "确定". The interface layer installs the real presenter at start; until then (and in
// tests) errors are only logged.

#include <QString>

#include <functional>

namespace NQErrorPresenter {

using Presenter = std::function<void(int alertType, const QString &message)>;

// Replaces the presenter; an empty one restores the logging default.
void setPresenter(Presenter presenter);
// Shows the message as the alert type asks; alert type 0 (and any unknown type) shows nothing.
void present(int alertType, const QString &message);

} // namespace NQErrorPresenter
