// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Changes to the stand-in's demo users for one test.

#include "Standin.h"

namespace TestSupport {

// Sets one field of a demo user.
inline void setUserField(standin::Standin &standin, const QString &userId, const QString &key, const QJsonValue &value)
{
    QJsonArray users = standin.data().value(QStringLiteral("users")).toArray();
    for (qsizetype i = 0; i < users.size(); ++i) {
        QJsonObject user = users.at(i).toObject();
        if (user.value(QStringLiteral("id")).toVariant().toString() == userId) {
            user.insert(key, value);
            users.replace(i, user);
        }
    }
    standin.data().insert(QStringLiteral("users"), users);
}

} // namespace TestSupport
