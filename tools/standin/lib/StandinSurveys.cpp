// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The survey endpoints and the quiz statistics. Surveys live in the demo data under "surveys", each with its
// "model_id" (the live), its record fields and its "questions"; "/api/v2/getsurveylist" lists a live's surveys
// (published ones only with is_show "1"), "/api/v2/getsurveydetail" answers the questions, "/api/v2/editsurveyisshow"
// lets the live's host or a compere publish and withdraw, and "/api/v2/submitanswers" keeps a member's answers
// (refused outside the answering time on the server clock, or with a required question unanswered). Answers are kept
// under "survey_answers" ({user, survey_id, answers: {qid: [answer...]}}, later answers to a question replacing
// earlier ones); the room's "pull_live_survey_statistics" counts them with surveyStatistics().
#include "Standin.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QSet>

namespace standin {
namespace {

// The cast lets read-only lookups take a const Standin. Only a copy of the array is handed out, so
// a caller that edits it must insert it into the data again.
QJsonArray surveys(const Standin &standin)
{
    return const_cast<Standin &>(standin).data().value(QStringLiteral("surveys")).toArray();
}

// Returns a copy of the first survey with this id; changes to it do not reach the demo data.
std::optional<QJsonObject> survey(const Standin &standin, const QString &id)
{
    for (const QJsonValue &s : surveys(standin))
        if (idText(s[QStringLiteral("id")]) == id)
            return s.toObject();
    return std::nullopt;
}

// The survey as its list entry: every field but the questions and the live it belongs to.
QJsonObject entry(QJsonObject survey)
{
    survey.remove(QStringLiteral("questions"));
    survey.remove(QStringLiteral("model_id"));
    return survey;
}

// Reads the text as local time. Text that does not parse gives 0, so within a time limit an
// unreadable start never holds answers back, while an unreadable end counts as already past.
qint64 secondsOf(const QString &time)
{
    const QDateTime t = QDateTime::fromString(time, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return t.isValid() ? t.toSecsSinceEpoch() : 0;
}

qint64 serverNow(Standin &standin)
{
    return QDateTime::currentSecsSinceEpoch()
           + static_cast<qint64>(standin.data().value(QStringLiteral("clock_offset")).toDouble());
}

// An unknown live gives false, so callers refuse the request instead of failing on a missing live.
bool isAdminOf(Standin &standin, const QString &liveId, const QString &userId)
{
    const auto live = standin.live(liveId);
    return live && isLiveAdmin(*live, userId);
}

} // namespace

// Marks each kept answer as right or wrong as a whole and counts the chosen options. With right
// options 11 and 13, the answer [13, 11] is right, while [11] alone or [11, 12, 13] is wrong.
QJsonObject surveyStatistics(Standin &standin, const QString &surveyId, const QString &questionId)
{
    // Stays empty when the survey or question is unknown or no option is marked right; any answer
    // with a chosen option then counts as wrong.
    QSet<QString> right;
    if (const auto s = survey(standin, surveyId))
        for (const QJsonValue &q : s->value(QStringLiteral("questions")).toArray())
            if (idText(q[QStringLiteral("id")]) == questionId)
                for (const QJsonValue &o : q[QStringLiteral("options")].toArray())
                    if (idText(o[QStringLiteral("isrightkey")]) == QLatin1String("1"))
                        right.insert(idText(o[QStringLiteral("id")]));
    qint64 yes = 0;
    qint64 wrong = 0;
    QJsonObject counts;
    for (const QJsonValue &kept : standin.data().value(QStringLiteral("survey_answers")).toArray()) {
        if (idText(kept[QStringLiteral("survey_id")]) != surveyId)
            continue;
        const QJsonValue answer = kept[QStringLiteral("answers")][questionId];
        // A member who skipped this question has no array here and counts neither as right nor as
        // wrong.
        if (!answer.isArray())
            continue;
        // A set, so the order of the options does not matter and an option sent twice is counted
        // once for that member.
        QSet<QString> chosen;
        for (const QJsonValue &option : answer.toArray())
            chosen.insert(idText(option));
        // Counts are keyed by the option id as text. An option nobody chose has no entry at all,
        // rather than a 0.
        for (const QString &option : std::as_const(chosen))
            counts.insert(option, counts.value(option).toInteger() + 1);
        (chosen == right ? yes : wrong) += 1;
    }
    return {{QStringLiteral("yes_count"), yes},
            {QStringLiteral("wrong_count"), wrong},
            {QStringLiteral("options_count"), counts}};
}

void registerSurveyRoutes(Standin &standin)
{
    standin.http().route(QStringLiteral("/api/v2/getsurveylist"), [&standin](const Request &r) {
        if (!standin.caller(r))
            return Standin::error(401, QStringLiteral("请重新登录"));
        const QString modelId = r.param(QStringLiteral("model_id"));
        // Sending the parameter turns the filter on, and its value decides what passes: "1" lists
        // the published surveys, "0" those whose field is "0".
        const bool publishedOnly = r.has(QStringLiteral("is_show"));
        QJsonArray list;
        for (const QJsonValue &s : surveys(standin)) {
            if (idText(s[QStringLiteral("model_id")]) != modelId)
                continue;
            if (publishedOnly && idText(s[QStringLiteral("is_show")]) != r.param(QStringLiteral("is_show")))
                continue;
            list.append(entry(s.toObject()));
        }
        return Standin::ok(list);
    });

    standin.http().route(QStringLiteral("/api/v2/getsurveydetail"), [&standin](const Request &r) {
        if (!standin.caller(r))
            return Standin::error(401, QStringLiteral("请重新登录"));
        const auto s = survey(standin, r.param(QStringLiteral("survey_id")));
        if (!s)
            return Standin::error(404, QStringLiteral("调研不存在"));
        return Standin::ok(QJsonObject{{QStringLiteral("questions"), s->value(QStringLiteral("questions"))}});
    });

    standin.http().route(QStringLiteral("/api/v2/editsurveyisshow"), [&standin](const Request &r) {
        const auto userId = standin.caller(r);
        if (!userId)
            return Standin::error(401, QStringLiteral("请重新登录"));
        const QString id = r.param(QStringLiteral("survey_id"));
        const QString isShow = r.param(QStringLiteral("is_show"));
        // Checked before the lookup, so a bad value is answered with 400 even for a survey that
        // does not exist.
        if (isShow != QLatin1String("0") && isShow != QLatin1String("1"))
            return Standin::error(400, QStringLiteral("参数错误"));
        QJsonArray list = surveys(standin);
        for (qsizetype i = 0; i < list.size(); ++i) {
            QJsonObject s = list.at(i).toObject();
            // Both ids must match, so a survey named together with another live ends in the 404
            // below.
            if (idText(s.value(QStringLiteral("id"))) != id
                || idText(s.value(QStringLiteral("model_id"))) != r.param(QStringLiteral("model_id")))
                continue;
            // Rights are checked once the survey is found: a missing one gives everybody 404, an
            // existing one gives 403 to members who do not run its live.
            if (!isAdminOf(standin, idText(s.value(QStringLiteral("model_id"))), *userId))
                return Standin::error(403, QStringLiteral("没有权限"));
            s.insert(QStringLiteral("is_show"), isShow);
            list.replace(i, s);
            standin.data().insert(QStringLiteral("surveys"), list);
            return Standin::ok();
        }
        return Standin::error(404, QStringLiteral("调研不存在"));
    });

    standin.http().route(QStringLiteral("/api/v2/submitanswers"), [&standin](const Request &r) {
        const auto userId = standin.caller(r);
        if (!userId)
            return Standin::error(401, QStringLiteral("请重新登录"));
        const QString id = r.param(QStringLiteral("survey_id"));
        const auto s = survey(standin, id);
        // A survey of another live is answered just like an unknown one.
        if (!s || idText(s->value(QStringLiteral("model_id"))) != r.param(QStringLiteral("model_id")))
            return Standin::error(404, QStringLiteral("调研不存在"));
        // Any number but 0 turns the time window on. Both ends belong to it: with an end of
        // 10:00:00, an answer at that second is accepted and one at 10:00:01 is refused.
        if (idText(s->value(QStringLiteral("has_time_limit"))).toLongLong() != 0) {
            const qint64 now = serverNow(standin);
            if (now < secondsOf(idText(s->value(QStringLiteral("start_time")))))
                return Standin::error(400, QStringLiteral("答题时间还没开始"));
            if (now > secondsOf(idText(s->value(QStringLiteral("end_time")))))
                return Standin::error(400, QStringLiteral("答题时间已结束"));
        }
        // The answers arrive as JSON text inside one parameter. [{"qid": 7, "answer": [11, 13]}]
        // becomes {"7": [11, 13]} in the object below.
        const QJsonDocument doc = QJsonDocument::fromJson(r.param(QStringLiteral("answers")).toUtf8());
        if (!doc.isArray())
            return Standin::error(400, QStringLiteral("答案格式错误"));
        QJsonObject given;
        for (const QJsonValue &a : doc.array()) {
            const QJsonArray answer = a[QStringLiteral("answer")].toArray();
            // Empty answers are left out, so they neither satisfy a required question nor erase an
            // answer kept earlier. If a question is named twice, the later entry wins.
            if (!answer.isEmpty())
                given.insert(idText(a[QStringLiteral("qid")]), answer);
        }
        const QJsonArray questions = s->value(QStringLiteral("questions")).toArray();
        // Looks at this submission alone: a required question has to be sent again even if an
        // earlier answer to it is kept. The message counts from 1, so index 2 is reported as
        // question 3.
        for (qsizetype i = 0; i < questions.size(); ++i)
            if (idText(questions.at(i)[QStringLiteral("is_must")]) == QLatin1String("1")
                && !given.contains(idText(questions.at(i)[QStringLiteral("id")])))
                return Standin::error(400, QStringLiteral("第%1题为必答题").arg(i + 1));
        QJsonArray kept = standin.data().value(QStringLiteral("survey_answers")).toArray();
        // Finds the member's existing record for this survey, so that a second submission updates
        // it. Two records would make surveyStatistics() count the member twice.
        qsizetype at = -1;
        for (qsizetype i = 0; i < kept.size(); ++i)
            if (idText(kept.at(i)[QStringLiteral("user")]) == *userId
                && idText(kept.at(i)[QStringLiteral("survey_id")]) == id)
                at = i;
        QJsonObject record = at >= 0
                                 ? kept.at(at).toObject()
                                 : QJsonObject{{QStringLiteral("user"), *userId}, {QStringLiteral("survey_id"), id}};
        QJsonObject answers = record.value(QStringLiteral("answers")).toObject();
        // Merges question by question. With {"7": [11], "8": [20]} kept and {"7": [12]} sent, the
        // record becomes {"7": [12], "8": [20]}.
        for (auto it = given.constBegin(); it != given.constEnd(); ++it)
            answers.insert(it.key(), it.value());
        record.insert(QStringLiteral("answers"), answers);
        if (at >= 0)
            kept.replace(at, record);
        else
            kept.append(record);
        // The only write of this handler, reached after all the checks, so a refused submission
        // leaves the kept answers as they were.
        standin.data().insert(QStringLiteral("survey_answers"), kept);
        return Standin::ok();
    });
}

} // namespace standin
