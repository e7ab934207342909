// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The room the engine is in, as the engine's parts see it (the engine keeps it up to date), and how members and
// their streams are named: in the room "c:<user id>" (camera and microphone) and "s:<user id>" (share), in the
// engine's views "cam:<user id>" and "share:<user id>" ("cam:" alone is the local camera).

#include "platform/av/CloudAvClient.h"

#include <QString>

namespace av {

class JanusConnection;

struct MediaRoomSession {
    EnterRoomParams params;
    JanusConnection *janus = nullptr; // the server session, while there is one
    qint64 presenceId = 0; // the member's private id in the room, which its subscriptions name
    bool inRoom = false; // entering, in the room, or coming back after a loss
    bool entered = false; // the server has let the member in
    bool loopbackOnly = true; // the server is on this machine: media stays on the loopback interface
};

// What is reported of another member: present in the room, and which of its streams are published.
struct UserState {
    bool present = false;
    bool video = false;
    bool audio = false;
    bool share = false;
};

constexpr qsizetype kMaxUserIdLength = 128;

// The user signature is the server's session token and, after a space, the token that lets its holder into the one
// room it was issued for. Both are credentials: never logged.
inline QString sessionTokenOf(const QString &signature)
{
    return signature.section(QLatin1Char(' '), 0, 0);
}

inline QString roomTokenOf(const QString &signature)
{
    return signature.section(QLatin1Char(' '), 1, 1);
}

// When the signature ends (seconds since the epoch, the session token's first field), or 0 when it does not say. The
// server ends a session whose requests carry an ended token: the signature is renewed before then.
inline qint64 signatureExpiry(const QString &signature)
{
    bool ok = false;
    const qint64 expiry = sessionTokenOf(signature).section(QLatin1Char(','), 0, 0).toLongLong(&ok);
    return ok && expiry > 0 ? expiry : 0;
}

inline QString displayFor(const QString &userId, bool share)
{
    return (share ? QStringLiteral("s:") : QStringLiteral("c:")) + userId;
}

// "c:<id>" or "s:<id>"; false for anything else.
inline bool parseDisplay(const QString &display, QString *userId, bool *share)
{
    if (display.size() < 3 || display.size() > kMaxUserIdLength + 2 || display.at(1) != QLatin1Char(':'))
        return false;
    if (display.at(0) != QLatin1Char('c') && display.at(0) != QLatin1Char('s'))
        return false;
    *share = display.at(0) == QLatin1Char('s');
    *userId = display.mid(2);
    return true;
}

inline QString keyFor(const QString &userId, bool share)
{
    return (share ? QStringLiteral("share:") : QStringLiteral("cam:")) + userId;
}

} // namespace av
