// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Settings of this test run only: QStandardPaths' test folders below the HOME that CTest gives each test, emptied.

#include "platform/UserDefaults.h"

#include <QStandardPaths>

namespace TestSupport {

inline void useTestSettings()
{
    QStandardPaths::setTestModeEnabled(true);
    UserDefaults::standard().clear();
}

} // namespace TestSupport
