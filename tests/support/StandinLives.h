// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Changes to the stand-in's demo lives for one test.

#include "Standin.h"

namespace TestSupport {

// Sets one field of a demo live.
inline void setLiveField(standin::Standin &standin, const QString &liveId, const QString &key, const QJsonValue &value)
{
    QJsonArray lives = standin.data().value(QStringLiteral("lives")).toArray();
    for (qsizetype i = 0; i < lives.size(); ++i) {
        QJsonObject live = lives.at(i).toObject();
        if (live.value(QStringLiteral("id")).toVariant().toString() == liveId) {
            live.insert(key, value);
            lives.replace(i, live);
        }
    }
    standin.data().insert(QStringLiteral("lives"), lives);
}

} // namespace TestSupport
