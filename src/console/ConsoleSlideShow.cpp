// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/ConsoleSlideShow.h"

ConsoleSlideShow::~ConsoleSlideShow() = default;
