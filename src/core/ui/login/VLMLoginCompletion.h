// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The end of every login: store the user and the tokens, report the device and run the post-login steps; then the
// caller opens the home window and closes the login window (or, when the steps fail, after the sheet's "确定", quits).

#include <QJsonObject>

#include <functional>

class QObject;
class QWidget;
class UserSession;

namespace VLMLoginCompletion {

// Stores a login reply's `data` in the session (user from `user_detail`, both tokens; "user_id" in the user
// defaults) and reports the device. False, with nothing stored, when the reply holds no usable user or access token.
bool storeSession(UserSession &session, const QJsonObject &data, QObject *owner);

// How a login ends after its steps. The QR-code and user-name logins show the steps' own spinner and forget the
// meeting detail of an earlier meeting-number login; the meeting-number login keeps its own overlay up through the
// steps and replaces the stored detail only once the new one has arrived.
struct Ending {
    bool spinner = true;
    bool clearMeetingDetail = true;
};

// Runs the post-login steps for the session (with a spinner over `tabView` when the ending asks for one); on success
// clears the stored meeting detail when asked and calls `done(true)` (the caller opens the home window and closes the
// login window). On failure it shows a sheet on the tab's window with the error's text and calls `done(false)` once its
// "确定" is pressed (the caller quits).
void finishWithPostLoginSteps(UserSession &session, QWidget *tabView, std::function<void(bool done)> done,
                              Ending ending = {});

// The same for a login tab: `finished` runs when the home window may open, `quit` when the failure's sheet was
// confirmed; neither runs once the tab has gone.
void finishLoginTab(UserSession &session, QWidget *tab, std::function<void()> finished, std::function<void()> quit,
                    Ending ending = {});

} // namespace VLMLoginCompletion
