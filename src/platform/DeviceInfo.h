// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// What the client reports about the machine it runs on.

#include <QString>

namespace DeviceInfo {

// The machine's stable unique id (on Linux the systemd/D-Bus machine id); empty when it cannot be read.
[[nodiscard]] QString machineUuid();
// The operating system's version as "major.minor.patch" (missing parts are 0).
[[nodiscard]] QString systemVersion();
// The machine's model identifier (the board's product name), or the CPU architecture when none is known.
[[nodiscard]] QString modelIdentifier();

} // namespace DeviceInfo
