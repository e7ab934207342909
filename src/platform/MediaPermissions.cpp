// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "MediaPermissions.h"

namespace {
MediaPermissions *gCurrent = nullptr;

SystemMediaPermissions &systemPermissions()
{
    static SystemMediaPermissions instance;
    return instance;
}
} // namespace

MediaPermissions::~MediaPermissions() = default;

MediaPermissions &MediaPermissions::current()
{
    return gCurrent ? *gCurrent : systemPermissions();
}

void MediaPermissions::setCurrent(MediaPermissions *permissions)
{
    gCurrent = permissions;
}

MediaPermissions::Status SystemMediaPermissions::authorizationStatus(Device)
{
    return Status::Authorized;
}

void SystemMediaPermissions::requestAccess(Device, std::function<void(bool)> callback)
{
    if (callback)
        callback(true);
}
