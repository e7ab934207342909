// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/launch/LiveLaunchRules.h"

#include "core/models/JsonModel.h"

namespace LiveLaunchRules {
namespace {

// Turns the status, push type and access type texts of a live into what a launch may do, without
// state or side effects. checkOpenWindow settles the clash with a window that is already open,
// while decideByReply and decideByEntry map a live to an alert, a recording, a window or the
// sign-up gate. Status is tested before push type, so an ended live of an unknown type still
// counts as a recording.
const QString kEnded = QStringLiteral("3");
const QString kConsoleType = QStringLiteral("2");
const QString kQuizType = QStringLiteral("4");

Decision alert(const QString &text)
{
    return {Decision::Alert, text, Decision::Alert};
}

QString unsupported()
{
    return QStringLiteral("当前版本不支持此直播类型");
}

} // namespace

// A value that cannot be read gives an empty text, which as a push type leads to the unsupported
// alert unless the live has ended.
QString replyText(const QJsonValue &value)
{
    QString text;
    return JsonModel::read(value, text) ? text : QString();
}

WindowCheck checkOpenWindow(OpenWindow open, const QString &openId, const QString &liveId)
{
    if (open == OpenWindow::None)
        return {};
    // Two empty ids must not count as the same live, so an empty `liveId` is refused while a
    // window is open.
    if (!liveId.isEmpty() && openId == liveId)
        return {WindowCheck::BringToFront, {}};
    switch (open) {
    case OpenWindow::Console:
        return {WindowCheck::Refuse, QStringLiteral("当前正在直播中,请先关闭当前直播")};
    case OpenWindow::Recording:
        return {WindowCheck::Refuse, QStringLiteral("请先关闭当前录播")};
    case OpenWindow::Quiz:
        return {WindowCheck::Refuse, QStringLiteral("请先关闭当前直播答题")};
    case OpenWindow::None:
        break;
    }
    return {};
}

Decision decideByReply(bool signUpNeeded, const QString &liveStatus, const QString &pushType)
{
    if (liveStatus == kEnded) {
        if (pushType == kQuizType)
            return alert(QStringLiteral("此直播为答题"));
        // A recording launch passes its own gate.
        return {Decision::Recording, {}, Decision::Alert};
    }
    if (pushType != kConsoleType && pushType != kQuizType)
        return alert(unsupported());
    const Decision::Kind opens = pushType == kConsoleType ? Decision::Console : Decision::Quiz;
    // With status "1" and type "2" this gives Gate with Console behind it when a sign-up is
    // needed, and Console at once when not.
    if (signUpNeeded)
        return {Decision::Gate, {}, opens};
    return {opens, {}, Decision::Alert};
}

// A list entry does not tell whether the user is signed up, so a live that has not ended goes to
// the gate, which asks the server.
Decision decideByEntry(const QString &liveStatus, const QString &pushType)
{
    if (liveStatus == kEnded) {
        if (pushType == kQuizType)
            return alert(QStringLiteral("直播答题没有录播哦"));
        return {Decision::Recording, {}, Decision::Alert};
    }
    if (pushType == kConsoleType)
        return {Decision::Gate, {}, Decision::Console};
    if (pushType == kQuizType)
        return {Decision::Gate, {}, Decision::Quiz};
    return alert(unsupported());
}

bool needsPassword(const QString &accessType)
{
    return accessType == QLatin1String("2");
}

} // namespace LiveLaunchRules
