// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The end of every login: store the user and the tokens, report the device, run the post-login steps, then open
// the home window and close the login window (or, when the steps fail, a sheet whose "确定" quits).

#include <QJsonObject>

class QObject;
class QWidget;

namespace VLMLoginCompletion {

// Stores the session of a login reply's `data` (user from `user_detail`, both tokens, "user_id") and reports the
// device. False, with nothing stored, when the reply holds no usable user or access token.
bool storeSession(const QJsonObject &data, QObject *owner);

// Runs the post-login steps with a spinner over `tabView`; on success clears the stored meeting detail, opens the
// home window and closes `loginWindow`.
void finishWithPostLoginSteps(QWidget *tabView, QWidget *loginWindow);

} // namespace VLMLoginCompletion
