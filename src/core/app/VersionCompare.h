// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

#include <QString>

namespace VersionCompare {

// Compares version texts in which runs of digits compare by their numeric value ("1.10.0" > "1.9.2"); other
// characters compare one by one. Returns <0, 0 or >0 like strcmp; equal texts compare as 0.
[[nodiscard]] int compare(const QString &a, const QString &b);

} // namespace VersionCompare
