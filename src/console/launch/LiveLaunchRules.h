// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The decisions of the launch operation, free of windows and requests: which live window may open while another
// is open, and what a live's status and push type open. The texts are the alerts the user sees.

#include <QJsonValue>
#include <QString>

namespace LiveLaunchRules {

// The window of a live that is open (at most one of them is).
enum class OpenWindow { None, Console, Recording, Quiz };

// A value of a reply written as text, as "%@" writes it: the number 3 is "3".
[[nodiscard]] QString replyText(const QJsonValue &value);

// One window at a time: what a launch of `liveId` does while `open` shows the live `openId`.
struct WindowCheck {
    enum Kind { Proceed, BringToFront, Refuse };
    Kind kind = Proceed;
    QString alert; // Refuse: the alert
};
[[nodiscard]] WindowCheck checkOpenWindow(OpenWindow open, const QString &openId, const QString &liveId);

// What a live opens, from its status and push type.
struct Decision {
    enum Kind { Alert, Console, Quiz, Recording, Gate };
    Kind kind = Alert;
    QString alert; // Alert: the text
    Kind afterGate = Alert; // Gate: Console or Quiz once the user is signed up
};

// The reply to a launch by id: `signUpNeeded` for code 208 (then the values come from the top of its data).
[[nodiscard]] Decision decideByReply(bool signUpNeeded, const QString &liveStatus, const QString &pushType);
// A list entry, decided on its own values.
[[nodiscard]] Decision decideByEntry(const QString &liveStatus, const QString &pushType);

// A password is asked before the sign-up for this access type.
[[nodiscard]] bool needsPassword(const QString &accessType);

// The reply code that means the user must sign up for the live first.
inline constexpr int kSignUpNeededCode = 208;

} // namespace LiveLaunchRules
