// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Keeps the display from sleeping for as long as the process runs. On desktops that offer the freedesktop
// screensaver service over D-Bus the client asks it to inhibit the screensaver; the inhibition ends with the
// process's bus connection. Elsewhere the request is only logged.

#include <QObject>

class KeepDisplayAwake : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Pending, Held, Unavailable };

    explicit KeepDisplayAwake(QObject *parent = nullptr);

    // Asks once; later calls do nothing. The answer arrives asynchronously (stateChanged).
    void hold(const QString &applicationName, const QString &reason);

    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] quint32 cookie() const { return m_cookie; }

signals:
    void stateChanged(KeepDisplayAwake::State state);

private:
    void setState(State state);

    State m_state = State::Idle;
    quint32 m_cookie = 0;
};
