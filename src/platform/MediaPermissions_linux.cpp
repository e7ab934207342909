// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// Linux has no camera or microphone permission system: both devices are authorised.
#include "platform/MediaPermissions.h"

MediaPermissions::Status SystemMediaPermissions::authorizationStatus(Device)
{
    return Status::Authorized;
}

void SystemMediaPermissions::requestAccess(Device, std::function<void(bool)> callback)
{
    if (callback)
        callback(true);
}
