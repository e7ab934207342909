// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "api/NQCommonParamsGenerator.h"

#include "session/PZSingleton.h"

#include <QCoreApplication>
#include <QLocale>

QString NQCommonParamsGenerator::currentLanguage()
{
    const QStringList languages = QLocale::system().uiLanguages();
    if (languages.isEmpty())
        return QStringLiteral("en_US");
    // Other systems name simplified Chinese of mainland China "zh-Hans-CN"; here it usually comes as "zh-CN" or
    // "zh_CN", so compare the parsed language, script and territory rather than the tag.
    const QLocale first(languages.first());
    const bool simplified =
        first.script() == QLocale::SimplifiedHanScript || first.script() == QLocale::AnyScript;
    if (first.language() == QLocale::Chinese && simplified && first.territory() == QLocale::China)
        return QStringLiteral("zh_CN");
    return QStringLiteral("en_US");
}

QVariantMap NQCommonParamsGenerator::commonParamsDictionary()
{
    QVariantMap params{
        {QStringLiteral("appversion"), QCoreApplication::applicationVersion()},
        {QStringLiteral("platform"), QStringLiteral("osx")},
        {QStringLiteral("language"), currentLanguage()},
    };
    const QString token = PZSingleton::getInstance()->getAccesstoken();
    if (!token.isEmpty())
        params.insert(QStringLiteral("accesstoken"), token);
    return params;
}
