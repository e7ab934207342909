// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Changes to the stand-in's demo lives and users for one test.

#include "Standin.h"

namespace TestSupport {

// Sets one field of the record with the id in a list of the demo data ("lives", "users").
inline void setDemoField(standin::Standin &standin, const QString &list, const QString &id, const QString &key,
                         const QJsonValue &value)
{
    QJsonArray records = standin.data().value(list).toArray();
    for (qsizetype i = 0; i < records.size(); ++i) {
        QJsonObject record = records.at(i).toObject();
        if (record.value(QStringLiteral("id")).toVariant().toString() == id) {
            record.insert(key, value);
            records.replace(i, record);
        }
    }
    standin.data().insert(list, records);
}

// Sets one field of a demo live.
inline void setLiveField(standin::Standin &standin, const QString &liveId, const QString &key, const QJsonValue &value)
{
    setDemoField(standin, QStringLiteral("lives"), liveId, key, value);
}

// Sets one field of a demo user.
inline void setUserField(standin::Standin &standin, const QString &userId, const QString &key, const QJsonValue &value)
{
    setDemoField(standin, QStringLiteral("users"), userId, key, value);
}

} // namespace TestSupport
