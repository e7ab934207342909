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

// Test mode from construction on: a fixture declares it before its UserSession, whose credential store then uses the
// tests' service (useTestSettings, run later, keeps it on).
struct TestMode {
    TestMode() { QStandardPaths::setTestModeEnabled(true); }
};

} // namespace TestSupport
