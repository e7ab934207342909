// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "platform/app/KeepDisplayAwake.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

constexpr char kService[] = "org.freedesktop.ScreenSaver";
constexpr char kPath[] = "/org/freedesktop/ScreenSaver";
constexpr char kInterface[] = "org.freedesktop.ScreenSaver";

} // namespace

KeepDisplayAwake::KeepDisplayAwake(QObject *parent) : QObject(parent)
{ }

// The state leaves Idle on the first call and nothing sets it back, so a failed request is not
// tried again either.
void KeepDisplayAwake::hold(const QString &applicationName, const QString &reason)
{
    if (m_state != State::Idle)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qInfo("keep display awake: no session bus; nothing is held");
        setState(State::Unavailable);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                       QLatin1String(kInterface), QStringLiteral("Inhibit"));
    call << applicationName << reason;
    // The call returns without waiting for the service. The watcher reports through the event
    // loop, so connecting to it after the state change below misses no answer, and as a child of
    // this object it goes away with it.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    setState(State::Pending);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        // Deleted later because the watcher is still emitting the signal that runs this code.
        w->deleteLater();
        const QDBusPendingReply<quint32> reply = *w;
        if (reply.isError()) {
            // No screensaver service on this desktop (or it refused): the display may sleep as usual.
            qInfo("keep display awake: not available: %s", qPrintable(reply.error().message()));
            setState(State::Unavailable);
            return;
        }
        // Stored before the state changes, so a slot that receives Held can already read cookie().
        m_cookie = reply.value();
        setState(State::Held);
    });
}

void KeepDisplayAwake::setState(State state)
{
    // Set before the signal, so state() agrees with the argument inside a slot.
    m_state = state;
    emit stateChanged(state);
}
