// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "signalling/topic/VLMChatEngine.h"

std::shared_ptr<NQBaseDataEngine> VLMChatEngine::topicID(QObject *control, const QString &topicId, const QString &prev,
                                                         const QString &updatedAt, const QString &detailId,
                                                         NQResponseBlock complete)
{
    QVariantMap param{{QStringLiteral("topic_id"), topicId},
                      {QStringLiteral("prev"), prev},
                      {QStringLiteral("page_count"), kPageCount}};
    if (!updatedAt.isEmpty())
        param.insert(QStringLiteral("updated_at"), updatedAt);
    if (!detailId.isEmpty())
        param.insert(QStringLiteral("detail_id"), detailId);
    return NQBaseDataEngine::callAPIWithServiceType(control, NQServiceType::Main, QStringLiteral("/api/v1/topiclist"),
                                                    param, NQAPIBaseRequestDataModel::FormPost, NQAlertType::None, {},
                                                    std::move(complete));
}

std::shared_ptr<NQBaseDataEngine> VLMChatEngine::sendWithControl(QObject *control, const QString &topicId,
                                                                 const QString &info, NQResponseBlock complete)
{
    const QVariantMap param{{QStringLiteral("parent_id"), QStringLiteral("0")},
                            {QStringLiteral("topic_id"), topicId},
                            {QStringLiteral("info"), info},
                            {QStringLiteral("filepath"), QString()},
                            {QStringLiteral("thumb_img"), QString()}};
    return NQBaseDataEngine::callAPIWithServiceType(control, NQServiceType::Main, QStringLiteral("/api/v1/topicstore"),
                                                    param, NQAPIBaseRequestDataModel::FormPost, NQAlertType::None, {},
                                                    std::move(complete));
}
