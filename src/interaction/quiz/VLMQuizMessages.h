// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The live quiz's room messages: the layout records a host or compere pushes ("livequestion", "livequestionresult",
// the "normal" steps, "livequestionend" and the reopening "normal"), the statistics request, and what a receiving
// quiz window reads from them. Every message goes out as one envelope {"action", "type": "room", "room_id",
// "params"} through the room hub of the quiz window; the room id is the hub's, filled in as it goes out.

#include "interaction/surveys/VLMSurveyModels.h"
#include "signalling/hub/RoomSend.h"
#include "signalling/hub/RoomWire.h"

#include <QJsonObject>

#include <optional>

class LiveContext;
class UserSession;
class VLMSocketManage;

namespace QuizMessages {

// Layout names and step values of the records.
inline constexpr char kQuestion[] = "livequestion";
inline constexpr char kResult[] = "livequestionresult";
inline constexpr char kNormal[] = "normal";
inline constexpr char kEnd[] = "livequestionend";
inline constexpr char kStepTimeUp[] = "1";
inline constexpr char kStepResultClosed[] = "2";
inline constexpr char kStepAbandoned[] = "0";

// The longest countdown a received record may start, whatever it says.
inline constexpr int kMaxCountdownSeconds = 3600;

// The quiz's question record for the question shown. `current` is counted from 1 in the question kind and from 0
// in the result kind; the result kind carries "result" 1 and each option's "isrightkey" and "ratio".
[[nodiscard]] QJsonObject questionRecord(const VLMQuestionModel &question, qsizetype total, qint64 current,
                                         int validitySeconds, double serverTime, bool result);

// The option's share of the answers in its own statistics, "%.0f" (an exact half goes to the even neighbour); "0"
// without statistics or answers.
[[nodiscard]] QString ratioText(const VLMOptionModel &option);
// Answers counted in a statistics record: the integer value of "yes_count" plus the value of "wrong_count".
[[nodiscard]] double totalAnswers(const QJsonObject &statistics);
// The option's count in a statistics record (0 when absent).
[[nodiscard]] double optionCount(const QJsonObject &statistics, const QString &optionId);

// The layout record of a push by the session's user: {"layout", "send_user_id"} plus the extra keys.
[[nodiscard]] QJsonObject layoutRecord(const UserSession &session, const char *layout, const QJsonObject &extra = {});
// A quiz message for the room: its command (which names its action) and its envelope.
struct Message {
    RoomMessage command;
    QJsonObject envelope;
};
// "push_layout_sync" with {"params": {"raw": record}}
[[nodiscard]] Message pushLayout(const QJsonObject &record);
// "pull_live_survey_statistics" with {"params": {"survey_id", "question_id"}}
[[nodiscard]] Message statisticsRequest(const VLMQuestionModel &question);

// Now on the server clock: local seconds since 1970 rounded, plus the session's stored difference.
[[nodiscard]] double serverNow(const UserSession &session);

// Sends a quiz message in the room of the hub (none: nothing is sent). Refused when the room has not been joined yet
// or cannot take it now.
[[nodiscard]] RoomSend send(VLMSocketManage *hub, Message message);

// The countdown a received question record starts: its remaining answering time, cut to whole seconds and kept
// within the record's own answering time and kMaxCountdownSeconds; none when no more than 2 seconds remain.
[[nodiscard]] std::optional<int> countdownFor(const QJsonObject &record, double localNow, float serverDifference);

// A received layout data object the quiz acts on: its "layout_sync_data" record, when the object is no success
// reply and the record was sent by the host or a compere of the live (`live`).
[[nodiscard]] std::optional<QJsonObject> receivedRecord(const QJsonObject &data, const LiveContext &live);

// What makes a record the same record however a server wrote it out again (key order, numbers as texts or in
// another form, fields added): who sent it, its layout, the question it names and its step.
[[nodiscard]] QString recordIdentity(const QJsonObject &record);

// A value read by its numeric or text value ("30" and 30 alike); none for anything else.
[[nodiscard]] std::optional<double> numberOf(const QJsonValue &value);
// A count read exactly: a whole number from 0 to kMaxCount (the largest every JSON number holds exactly), as a JSON
// number or a text that names one; none for anything else (a fraction, a number out of that range, "1e3", a text
// that is no number).
inline constexpr qint64 kMaxCount = (qint64(1) << 53) - 1;
[[nodiscard]] std::optional<qint64> countOf(const QJsonValue &value);
// A value formatted as text: numbers without a fraction as integers ("1" for 1 and "1").
[[nodiscard]] QString textOf(const QJsonValue &value);

} // namespace QuizMessages
