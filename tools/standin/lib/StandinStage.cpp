// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The speaker role of a live's members: "/api/v1/changespeaker" lets the live's host or a compere give a member the
// speaker role ("is_speaker" "1") or take it away ("0"). The live's "speakers" list changes, so the live's detail and
// the room's role checks follow.
#include "Standin.h"

namespace standin {

void registerStageRoutes(Standin &standin)
{
    standin.http().route(QStringLiteral("/api/v1/changespeaker"), [&standin](const Request &r) {
        const std::optional<QString> caller = standin.caller(r);
        if (!caller)
            return Standin::error(401, QStringLiteral("请重新登录"));
        const QString liveId = r.param(QStringLiteral("live_id"));
        const QString member = r.param(QStringLiteral("speaker_uasid"));
        const QString isSpeaker = r.param(QStringLiteral("is_speaker"));
        const auto live = standin.live(liveId);
        if (!live)
            return Standin::error(404, QStringLiteral("直播不存在"));
        if (!isLiveAdmin(*live, *caller))
            return Standin::error(403, QStringLiteral("没有权限"));
        if (!standin.user(member) || (isSpeaker != QLatin1String("1") && isSpeaker != QLatin1String("0")))
            return Standin::error(400, QStringLiteral("参数错误"));

        QJsonArray lives = standin.data().value(QStringLiteral("lives")).toArray();
        for (qsizetype i = 0; i < lives.size(); ++i) {
            QJsonObject entry = lives.at(i).toObject();
            if (idText(entry.value(QStringLiteral("id"))) != liveId)
                continue;
            QJsonArray speakers;
            for (const QJsonValue &id : entry.value(QStringLiteral("speakers")).toArray())
                if (idText(id) != member)
                    speakers.append(id);
            if (isSpeaker == QLatin1String("1"))
                speakers.append(member);
            entry.insert(QStringLiteral("speakers"), speakers);
            lives.replace(i, entry);
        }
        standin.data().insert(QStringLiteral("lives"), lives);
        return Standin::ok();
    });
}

} // namespace standin
