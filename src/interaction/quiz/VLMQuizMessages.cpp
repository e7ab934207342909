// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "interaction/quiz/VLMQuizMessages.h"

#include "core/models/MemberId.h"
#include "core/session/LiveContext.h"
#include "core/session/UserSession.h"
#include "signalling/hub/VLMSocketManage.h"

#include <QDateTime>
#include <QJsonArray>

#include <algorithm>

#include <cmath>
#include <cstdio>

namespace QuizMessages {

namespace {

void insertText(QJsonObject &object, const char *key, const QString &value)
{
    if (!value.isNull())
        object.insert(QLatin1String(key), value);
}

QString ownId(const UserSession &session)
{
    const auto &user = session.usermodel();
    return user ? user->user_id : QString();
}

Message message(RoomMessage command, const QJsonObject &params)
{
    return {command, {{QStringLiteral("type"), QStringLiteral("room")}, {QStringLiteral("params"), params}}};
}

} // namespace

std::optional<double> numberOf(const QJsonValue &value)
{
    if (value.isDouble())
        return std::isfinite(value.toDouble()) ? std::optional(value.toDouble()) : std::nullopt;
    if (value.isString()) {
        bool ok = false;
        const double n = value.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(n))
            return n;
    }
    return std::nullopt;
}

std::optional<qint64> countOf(const QJsonValue &value)
{
    const std::optional<qint64> n = JsonModel::exactInteger(value);
    if (n && *n >= 0 && *n <= kMaxCount)
        return n;
    return std::nullopt;
}

QString textOf(const QJsonValue &value)
{
    if (value.isDouble())
        return JsonModel::numberText(value.toDouble());
    return value.isString() ? value.toString() : QString();
}

double totalAnswers(const QJsonObject &statistics)
{
    const double yes = std::trunc(numberOf(statistics.value(QStringLiteral("yes_count"))).value_or(0));
    const double wrong = numberOf(statistics.value(QStringLiteral("wrong_count"))).value_or(0);
    return yes + wrong;
}

double optionCount(const QJsonObject &statistics, const QString &optionId)
{
    const QJsonObject counts = statistics.value(QStringLiteral("options_count")).toObject();
    return numberOf(counts.value(optionId)).value_or(0);
}

QString ratioText(const VLMOptionModel &option)
{
    if (!option.options_count)
        return QStringLiteral("0");
    const double total = totalAnswers(*option.options_count);
    if (!(total > 0))
        return QStringLiteral("0");
    char text[64];
    // The C library's "%.0f" rounds an exact half to the even neighbour.
    std::snprintf(text, sizeof text, "%.0f", optionCount(*option.options_count, option._id) / total * 100);
    return QString::fromLatin1(text);
}

QJsonObject questionRecord(const VLMQuestionModel &question, qsizetype total, qint64 current, int validitySeconds,
                           double serverTime, bool result)
{
    QJsonObject record;
    insertText(record, "survey_id", question.survey_id);
    insertText(record, "title", question.title);
    insertText(record, "type", question.type);
    insertText(record, "introduction", question.introduction);
    record.insert(QStringLiteral("total"), static_cast<qint64>(total));
    record.insert(QStringLiteral("current"), current);
    record.insert(QStringLiteral("validitytime"), validitySeconds);
    insertText(record, "question_id", question._id);
    if (!question.yes_t_score.isNull()) {
        QJsonObject score{{QStringLiteral("yes"), question.yes_t_score}};
        insertText(score, "no", question.wrong_t_score);
        record.insert(QStringLiteral("tscore"), score);
    }
    record.insert(QStringLiteral("servertime"), serverTime);
    if (result)
        record.insert(QStringLiteral("result"), 1);
    QJsonArray options;
    for (const VLMOptionModel &option : question.options) {
        QJsonObject o;
        insertText(o, "id", option._id);
        insertText(o, "sort", option.sort);
        insertText(o, "title", option.title);
        if (result) {
            o.insert(QStringLiteral("isrightkey"), SurveyModels::integerOf(option.isrightkey));
            o.insert(QStringLiteral("ratio"), ratioText(option));
        }
        options.append(o);
    }
    record.insert(QStringLiteral("options"), options);
    return record;
}

QJsonObject layoutRecord(const UserSession &session, const char *layout, const QJsonObject &extra)
{
    QJsonObject record = extra;
    record.insert(QStringLiteral("layout"), QLatin1String(layout));
    record.insert(QStringLiteral("send_user_id"), ownId(session));
    return record;
}

Message pushLayout(const QJsonObject &record)
{
    return message(RoomMessage::PushLayoutSync, {{QStringLiteral("raw"), record}});
}

Message statisticsRequest(const VLMQuestionModel &question)
{
    return message(RoomMessage::PullLiveSurveyStatistics,
                   {{QStringLiteral("survey_id"), question.survey_id}, {QStringLiteral("question_id"), question._id}});
}

double serverNow(const UserSession &session)
{
    const double local = std::round(QDateTime::currentMSecsSinceEpoch() / 1000.0);
    return local + static_cast<double>(session.serverClientDifftime());
}

RoomSend send(VLMSocketManage *hub, Message message)
{
    if (!hub || hub->roomID().isEmpty())
        return RoomSend::Refused; // not in the room yet: the record would name no room
    message.envelope.insert(QStringLiteral("room_id"), hub->roomID());
    return hub->socketSendCustomData(message.command, message.envelope);
}

std::optional<int> countdownFor(const QJsonObject &record, double localNow, float serverDifference)
{
    const QJsonObject question = record.value(QStringLiteral("question")).toObject();
    const std::optional<double> validity = numberOf(question.value(QStringLiteral("validitytime")));
    const std::optional<double> sent = numberOf(question.value(QStringLiteral("servertime")));
    if (!validity || !sent)
        return std::nullopt;
    double remaining = *validity - (static_cast<double>(serverDifference) + localNow - *sent);
    if (!(remaining > 2))
        return std::nullopt;
    // A record whose clock lies in the future cannot claim more than its own answering time, and no record may
    // cover the window for long.
    remaining = std::min({remaining, *validity, double(kMaxCountdownSeconds)});
    if (!(remaining > 2))
        return std::nullopt;
    return static_cast<int>(std::trunc(remaining));
}

std::optional<QJsonObject> receivedRecord(const QJsonObject &data, const LiveContext &live)
{
    if (data.contains(QStringLiteral("layout_sync_success")))
        return std::nullopt;
    const QJsonObject record = data.value(QStringLiteral("layout_sync_data")).toObject();
    const QString sender = MemberId::text(record.value(QStringLiteral("send_user_id")));
    if (!live.checkUserIsHostWithID(sender) && !live.checkUserIsCompereWithID(sender))
        return std::nullopt;
    return record;
}

QString recordIdentity(const QJsonObject &record)
{
    const QJsonValue question =
        record.value(QStringLiteral("question")).toObject().value(QStringLiteral("question_id"));
    return QString::number(MemberId::number(record.value(QStringLiteral("send_user_id")))) + QLatin1Char('|')
           + record.value(QStringLiteral("layout")).toString() + QLatin1Char('|') + textOf(question).trimmed()
           + QLatin1Char('|') + textOf(record.value(QStringLiteral("current_step"))).trimmed();
}

} // namespace QuizMessages
