// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/api/VLMLiveVideoDataEngine.h"

#include "core/session/UserSession.h"
#include "core/settings/AppSettings.h"

namespace {

std::shared_ptr<NQBaseDataEngine> post(QObject *control, const QString &endpoint, const QVariantMap &params,
                                       NQResponseBlock complete)
{
    return NQBaseDataEngine::callAPIWithServiceType(control, NQServiceType::Main, ProductionApi::url(endpoint), params,
                                                    NQAPIBaseRequestDataModel::FormPost, NQAlertType::None, {},
                                                    std::move(complete));
}

// The user's company id at the moment of the call; the empty text without a user or company.
QString companyId(const UserSession &session)
{
    const auto &user = session.usermodel();
    return user ? user->company.uas_company_id : QString();
}

} // namespace

QString ProductionApi::url(const QString &endpoint)
{
    return AppSettings::value(AppSettings::kProductionApiHost) + QStringLiteral("/api/v1/") + endpoint;
}

std::shared_ptr<NQBaseDataEngine> VLMLiveVideoDataEngine::liveVideoWithDisease_id(const UserSession &session,
                                                                                  const QString &diseaseId,
                                                                                  QObject *control,
                                                                                  NQResponseBlock complete)
{
    return post(control, QStringLiteral("livevideo"),
                {{QStringLiteral("disease_id"), diseaseId},
                 {QStringLiteral("company_id"), companyId(session)},
                 {QStringLiteral("company_home"), QStringLiteral("1")}},
                std::move(complete));
}

std::shared_ptr<NQBaseDataEngine> VLMLiveVideoDataEngine::morevideoWithDisease_id(const UserSession &session,
                                                                                  const QString &diseaseId,
                                                                                  const QString &groupId, quint64 page,
                                                                                  QObject *control,
                                                                                  NQResponseBlock complete)
{
    return post(control, QStringLiteral("morevideo"),
                {{QStringLiteral("disease_id"), diseaseId},
                 {QStringLiteral("company_id"), companyId(session)},
                 {QStringLiteral("company_home"), QStringLiteral("1")},
                 {QStringLiteral("page"), QString::number(page)},
                 {QStringLiteral("group_id"), groupId}},
                std::move(complete));
}

std::shared_ptr<NQBaseDataEngine> VLMLiveVideoDataEngine::videosignControl(QObject *control, const QString &videoId,
                                                                           const QString &type,
                                                                           const std::optional<QString> &password,
                                                                           NQResponseBlock complete)
{
    QVariantMap params{{QStringLiteral("video_id"), videoId}, {QStringLiteral("type"), type}};
    if (password)
        params.insert(QStringLiteral("live_password"), *password);
    return post(control, QStringLiteral("videosign"), params, std::move(complete));
}
