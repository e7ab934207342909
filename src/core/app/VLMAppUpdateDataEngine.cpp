// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/app/VLMAppUpdateDataEngine.h"

#include "core/app/VersionCompare.h"
#include "core/settings/AppSettings.h"

#include <QCoreApplication>
#include <QJsonArray>

std::shared_ptr<NQBaseDataEngine> VLMAppUpdateDataEngine::forAppStoreControl(QObject *control, NQResponseBlock complete)
{
    // The request builder recognises this exact URL and adds no common parameters to it.
    return NQBaseDataEngine::callAPIWithServiceType(
        control, NQServiceType::Main, AppSettings::value(AppSettings::kStoreLookupUrl), {},
        NQAPIBaseRequestDataModel::Get, NQAlertType::None, {}, std::move(complete));
}

std::shared_ptr<NQBaseDataEngine> VLMAppUpdateDataEngine::control(QObject *control, NQResponseBlock complete)
{
    QString id = QCoreApplication::organizationDomain();
    if (id.isEmpty())
        id = QStringLiteral("com.velmora.desktop");
    return NQBaseDataEngine::callAPIWithServiceType(
        control, NQServiceType::Main, AppSettings::value(AppSettings::kWebSite) + QStringLiteral("/api/v1/app/") + id,
        {}, NQAPIBaseRequestDataModel::Get, NQAlertType::None, {}, std::move(complete));
}

std::optional<QUrl> VLMAppUpdateDataEngine::safeUpdateUrl(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

VLMAppUpdateDataEngine::StoreDecision VLMAppUpdateDataEngine::decideStoreReply(const QJsonObject &reply,
                                                                               const QString &localVersion)
{
    StoreDecision d;
    const QJsonValue results = reply.value(QStringLiteral("results"));
    if (!results.isArray() || results.toArray().isEmpty()) {
        d.askOwnEndpoint = true;
        return d;
    }
    const QJsonObject first = results.toArray().first().toObject();
    const QString page = first.value(QStringLiteral("trackViewUrl")).toString();
    const QString version = first.value(QStringLiteral("version")).toString();
    // Only a strictly newer store version prompts ("2.3" and "2.3.0" are not told apart as an update).
    if (!page.isEmpty() && !version.isEmpty() && !localVersion.isEmpty()
        && VersionCompare::compare(version, localVersion) > 0)
        d.prompt = safeUpdateUrl(page);
    return d;
}

std::optional<QUrl> VLMAppUpdateDataEngine::decideOwnReply(const QJsonObject &reply, const QString &localVersion)
{
    const QJsonValue data = reply.value(QStringLiteral("data"));
    if (!data.isObject())
        return std::nullopt;
    const QString version = data.toObject().value(QStringLiteral("version")).toVariant().toString();
    if (version.isEmpty() || VersionCompare::compare(version, localVersion) <= 0)
        return std::nullopt;
    return safeUpdateUrl(data.toObject().value(QStringLiteral("static_path")).toString());
}
