// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/api/NQCommonParamsGenerator.h"

#include "core/session/UserSession.h"
#include "core/tools/PZTools.h"

QVariantMap NQCommonParamsGenerator::commonParamsDictionary(const UserSession &session)
{
    QVariantMap params{
        {QStringLiteral("appversion"), PZTools::getAppVersion()},
        {QStringLiteral("platform"), QStringLiteral("osx")},
        {QStringLiteral("language"), PZTools::getCurrentLanguage()},
    };
    const QString token = session.getAccesstoken();
    if (!token.isEmpty())
        params.insert(QStringLiteral("accesstoken"), token);
    return params;
}
