// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "content/slides/VLMSlideShowDataEngine.h"

#include "content/slides/VLMSlideShowSlideModel.h"

#include <QUrl>

QString ApiPath::withId(const char *prefix, const QString &id)
{
    return QLatin1String(prefix) + QString::fromLatin1(QUrl::toPercentEncoding(id));
}

std::shared_ptr<NQBaseDataEngine>
VLMSlideShowDataEngine::getSlideListWithControl(QObject *control, const QString &liveId, NQResponseBlock complete)
{
    const QVariantMap params{{QStringLiteral("updated_at"), QStringLiteral("0000-00-00 00:00:00")},
                             {QStringLiteral("release"), 1},
                             {QStringLiteral("hasdir"), 0}};
    return NQBaseDataEngine::callAPIWithServiceType(
        control, NQServiceType::Main, ApiPath::withId("/api/v1/filelist/", liveId), params,
        NQAPIBaseRequestDataModel::FormPost, NQAlertType::None, {}, std::move(complete));
}

QList<VLMSlideShowSlideModel> SlideDeck::fromReply(const QJsonObject &reply)
{
    const QJsonValue list = reply.value(QLatin1String("data")).toObject().value(QLatin1String("list"));
    if (!list.isArray())
        return {};
    QList<VLMSlideShowSlideModel> deck;
    const QJsonArray array = list.toArray();
    deck.reserve(array.size());
    for (const QJsonValue &entry : array) {
        auto page = entry.isObject() ? JsonModel::fromJson<VLMSlideShowSlideModel>(entry.toObject()) : std::nullopt;
        if (!page)
            return {};
        page->orderNumber = QString::number(deck.size() + 1);
        deck.append(*page);
    }
    return deck;
}
