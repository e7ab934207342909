// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/api/NQCommonParamsGenerator.h"

#include "core/session/PZSingleton.h"
#include "core/tools/PZTools.h"

QVariantMap NQCommonParamsGenerator::commonParamsDictionary()
{
    QVariantMap params{
        {QStringLiteral("appversion"), PZTools::getAppVersion()},
        {QStringLiteral("platform"), QStringLiteral("osx")},
        {QStringLiteral("language"), PZTools::getCurrentLanguage()},
    };
    const QString token = PZSingleton::getInstance()->getAccesstoken();
    if (!token.isEmpty())
        params.insert(QStringLiteral("accesstoken"), token);
    return params;
}
