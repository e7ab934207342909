// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "LiveConsole.h"

// Holds the defaulted destructor body that the LiveConsole header only declares.
LiveConsole::~LiveConsole() = default;
