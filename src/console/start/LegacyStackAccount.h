// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The account operations of the older interactive-live stack that the console's start uses: channel mode, one
// initialisation per run, log levels, log-out and log-in. Their forms are those of the stack's interface; the
// application hands the console its stack behind this.

#include <QString>

#include <functional>

class LegacyStackAccount {
public:
    using Success = std::function<void()>;
    using Failure = std::function<void(const QString &module, int code, const QString &message)>;

    virtual ~LegacyStackAccount();
    virtual void setChannelMode(int mode, const QString &host) = 0;
    // `done` gets 0 once the stack is initialised, else an error code.
    virtual void initSdk(int appId, std::function<void(int code)> done) = 0;
    virtual void setLogLevel(int level) = 0;
    virtual void setMessagingLogLevel(int level) = 0;
    virtual void login(const QString &userId, const QString &sig, Success ok, Failure fail) = 0;
    virtual void logout(Success ok, Failure fail) = 0;
};
