// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "platform/MediaPermissions.h"

MediaPermissions::~MediaPermissions() = default;
