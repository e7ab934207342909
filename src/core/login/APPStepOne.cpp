// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/login/APPStepOne.h"

#include "core/api/NQAPIResponseErrorHandler.h"
#include "core/login/VLMCDNInfoDataEngine.h"
#include "core/login/VLMServerTimeDataEngine.h"
#include "core/login/VLMUserInfoDataEngine.h"
#include "core/session/UserSession.h"
#include "core/settings/AppSettings.h"
#include "platform/UserDefaults.h"

#include <QDateTime>
#include <QDebug>

#include <cmath>

namespace {

const QString kUserIdKey = QStringLiteral("user_id");
const QString kDataKey = QStringLiteral("data");

// A reply that arrived with code 200 but without the payload the step needs.
NQAPIError malformedReply(const QJsonObject &reply)
{
    return {NQAPIResponseErrorHandler::kNotJsonCode, NQAPIResponseErrorHandler::networkErrorText(), reply, {}};
}

QList<int> integers(const QString &text)
{
    QList<int> out;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int value = part.trimmed().toInt(&ok);
        if (!ok)
            return {};
        out.append(value);
    }
    return out;
}

std::optional<QString> strictBase64Text(const QString &text)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::Base64Encoding
                                                                             | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || text.isEmpty())
        return std::nullopt;
    return QString::fromUtf8(*decoded);
}

} // namespace

APPStepOne::APPStepOne(UserSession &session) : m_session(&session)
{ }

std::shared_ptr<APPStepOne> APPStepOne::create(UserSession &session)
{
    return std::shared_ptr<APPStepOne>(new APPStepOne(session));
}

void APPStepOne::stepWithBlock(CompleteBlock block)
{
    m_completeBlock = std::move(block);
    getServerTime();
}

void APPStepOne::finishWithError(const NQAPIError &error)
{
    if (auto block = std::exchange(m_completeBlock, nullptr))
        block(std::nullopt, std::nullopt, QString(), error);
}

void APPStepOne::getServerTime()
{
    auto self = shared_from_this();
    VLMServerTimeDataEngine::control(nullptr, [self](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
        if (error)
            return self->finishWithError(*error);
        const QJsonValue data = reply.value(kDataKey);
        bool ok = data.isDouble();
        double seconds = data.toDouble();
        if (data.isString())
            seconds = data.toString().trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(seconds))
            return self->finishWithError(malformedReply(reply));
        self->m_serverTime = data.isString() ? data.toString().trimmed() : JsonModel::numberText(seconds);
        self->getUserInfo();
    });
}

void APPStepOne::getUserInfo()
{
    auto self = shared_from_this();
    VLMUserInfoDataEngine::control(nullptr, [self](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
        if (error)
            return self->finishWithError(*error);
        auto user = JsonModel::fromJson<UserModel>(reply.value(kDataKey).toObject());
        if (!user)
            return self->finishWithError(malformedReply(reply));
        self->m_userModel = std::move(user);
        self->getCDNInfo();
    });
}

void APPStepOne::getCDNInfo()
{
    auto self = shared_from_this();
    VLMCDNInfoDataEngine::control(nullptr, [self](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
        if (error)
            return self->finishWithError(*error);
        const QJsonObject data = reply.value(kDataKey).toObject();
        const auto key = unscrambleCDNKey(data.value(QStringLiteral("key")).toString());
        if (!key) {
            qWarning("APPStepOne: the CDN key cannot be read");
            return self->finishWithError(malformedReply(reply));
        }
        CDNModel cdn;
        cdn.cdn_url = data.value(QStringLiteral("url")).toString();
        cdn.cdn_key = key->first;
        cdn.cdn_time = key->second;
        self->m_cdnModel = cdn;

        // Both times at full precision, rounded once after the difference is formed.
        const double now = QDateTime::currentMSecsSinceEpoch() / 1000.0;
        const double difference = std::round(self->m_serverTime.toDouble() - now);

        UserSession *session = self->m_session;
        if (!session)
            return;
        session->setServerClientDifftime(static_cast<float>(difference));
        session->setUsermodel(self->m_userModel);
        session->setCdnModel(self->m_cdnModel);
        // Written only now, so that a failed run leaves the defaults as they were.
        UserDefaults::standard().setValue(kUserIdKey, self->m_userModel->user_id);
        qInfo().noquote() << QStringLiteral("设置userModel");

        if (auto block = std::exchange(self->m_completeBlock, nullptr))
            block(self->m_userModel, self->m_cdnModel, self->m_serverTime, std::nullopt);
    });
}

std::optional<std::pair<QString, QString>> APPStepOne::unscrambleCDNKey(const QString &key)
{
    const QList<int> cuts = integers(AppSettings::value(AppSettings::kCdnKeySliceCuts));
    const QList<int> order = integers(AppSettings::value(AppSettings::kCdnKeySliceOrder));
    if (cuts.size() != 3 || order.size() != 4)
        return std::nullopt;

    const auto outer = strictBase64Text(key);
    if (!outer)
        return std::nullopt;
    const QString text = *outer;
    if (cuts[0] < 0 || cuts[0] > cuts[1] || cuts[1] > cuts[2] || cuts[2] > text.size())
        return std::nullopt;
    const QString slices[4] = {text.left(cuts[0]), text.mid(cuts[0], cuts[1] - cuts[0]),
                               text.mid(cuts[1], cuts[2] - cuts[1]), text.mid(cuts[2])};
    QString joined;
    for (int index : order) {
        if (index < 0 || index > 3)
            return std::nullopt;
        joined += slices[index];
    }
    const auto inner = strictBase64Text(joined);
    if (!inner)
        return std::nullopt;
    const qsizetype separator = inner->indexOf(QLatin1String("||"));
    if (separator < 0)
        return std::nullopt;
    return std::make_pair(inner->left(separator), inner->mid(separator + 2));
}
