// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Camera and microphone authorisation as the operating system grants it. Linux has no such permission system, so
// the system implementation answers "authorised" for both devices, as systems did before they asked the user.
// The session holds the implementation in use (PZSingleton::setMediaPermissions); tests give it a fake.

#include <functional>

class MediaPermissions {
public:
    enum class Device { Camera, Microphone };
    enum class Status { NotDetermined, Restricted, Denied, Authorized };

    virtual ~MediaPermissions();

    [[nodiscard]] virtual Status authorizationStatus(Device device) = 0;
    // Asks the user for access. The answer may arrive on any thread; callers move to their own thread themselves.
    virtual void requestAccess(Device device, std::function<void(bool granted)> callback) = 0;
};

// The system's implementation (MediaPermissions_<platform>.cpp). On systems without a permission system every
// device is authorised.
class SystemMediaPermissions : public MediaPermissions {
public:
    [[nodiscard]] Status authorizationStatus(Device device) override;
    void requestAccess(Device device, std::function<void(bool granted)> callback) override;
};
