// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "content/materials/VLMSlideListDataEngine.h"

#include "content/slides/VLMSlideShowDataEngine.h"

namespace {

std::shared_ptr<NQBaseDataEngine> post(QObject *control, const QString &path, const QVariantMap &params,
                                       NQResponseBlock complete)
{
    return NQBaseDataEngine::callAPIWithServiceType(control, NQServiceType::Main, path, params,
                                                    NQAPIBaseRequestDataModel::FormPost, NQAlertType::None, {},
                                                    std::move(complete));
}

} // namespace

std::optional<VLMSlideListDataEngine::UploadPart> VLMSlideListDataEngine::uploadPart(const QString &filePath)
{
    if (!filePath.contains(QLatin1Char('.')) || !filePath.contains(QLatin1Char('/')))
        return std::nullopt;
    static const QHash<QString, QString> types{
        {QStringLiteral("ppt"), QStringLiteral("application/vnd.ms-powerpoint")},
        {QStringLiteral("pptx"), QStringLiteral("application/vnd.ms-powerpoint")},
        {QStringLiteral("doc"), QStringLiteral("application/msword")},
        {QStringLiteral("docx"), QStringLiteral("application/msword")},
        {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
        {QStringLiteral("png"), QStringLiteral("image/png")},
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
    };
    return UploadPart{filePath.section(QLatin1Char('/'), -1), types.value(filePath.section(QLatin1Char('.'), -1))};
}

std::shared_ptr<NQBaseDataEngine>
VLMSlideListDataEngine::getFileFolderWithControl(QObject *control, const QString &liveId, NQResponseBlock complete)
{
    return post(control, ApiPath::withId("/api/v1/filedirlist/", liveId),
                {{QStringLiteral("type"), QStringLiteral("2")}}, std::move(complete));
}

std::shared_ptr<NQBaseDataEngine> VLMSlideListDataEngine::fileFolderReleaseWithControl(QObject *control,
                                                                                       const QString &liveId,
                                                                                       const QString &deckId,
                                                                                       NQResponseBlock complete)
{
    return post(control, ApiPath::withId("/api/v1/filerelease/", liveId), {{QStringLiteral("fileid"), deckId}},
                std::move(complete));
}

std::shared_ptr<NQBaseDataEngine>
VLMSlideListDataEngine::uploadSlideWithControl(QObject *control, const QString &liveId, const QString &filePath,
                                               NQProgressBlock progress, NQResponseBlock complete)
{
    const auto part = uploadPart(filePath);
    if (!part)
        return nullptr;
    return NQBaseDataEngine::uploadAPIWithServiceType(
        control, NQServiceType::Main, QStringLiteral("/desktop/v1/uploadfile"), {{QStringLiteral("liveid"), liveId}},
        filePath, QStringLiteral("file"), part->fileName, part->mimeType, NQAPIBaseRequestDataModel::MultipartPost,
        NQAlertType::None, std::move(progress), {}, std::move(complete));
}

std::shared_ptr<NQBaseDataEngine>
VLMSlideListDataEngine::chckFileStutasWithControl(QObject *control, const QString &liveId, const QString &fileId,
                                                  const QString &sha1, NQResponseBlock complete)
{
    return post(control, QStringLiteral("/desktop/v1/fileprintcheck"),
                {{QStringLiteral("liveid"), liveId.isNull() ? QStringLiteral("") : liveId},
                 {QStringLiteral("sha1val"), sha1.isNull() ? QStringLiteral("") : sha1},
                 {QStringLiteral("pid"), fileId.isNull() ? QStringLiteral("") : fileId}},
                std::move(complete));
}

std::shared_ptr<NQBaseDataEngine> VLMSlideListDataEngine::deleteFileWithControl(QObject *control, const QString &liveId,
                                                                                const QString &deckId,
                                                                                NQResponseBlock complete)
{
    return post(control, QStringLiteral("/desktop/v1/filedelete"),
                {{QStringLiteral("liveid"), liveId}, {QStringLiteral("fileid"), deckId}}, std::move(complete));
}

std::shared_ptr<NQBaseDataEngine> VLMSlideListDataEngine::getDiseaseListWithControl(QObject *control,
                                                                                    NQResponseBlock complete)
{
    return post(control, QStringLiteral("/api/v2/get/diseaselist"), {}, std::move(complete));
}

std::shared_ptr<NQBaseDataEngine>
VLMSlideListDataEngine::getFileListWithControl(QObject *control, const QString &pid,
                                               const std::optional<QString> &diseaseId, NQResponseBlock complete)
{
    QVariantMap params{{QStringLiteral("pid"), pid}};
    if (diseaseId)
        params.insert(QStringLiteral("disease_id"), *diseaseId);
    return post(control, QStringLiteral("/api/v2/get/filelist"), params, std::move(complete));
}

std::shared_ptr<NQBaseDataEngine>
VLMSlideListDataEngine::checkFileListWithControl(QObject *control, const QString &liveId, NQResponseBlock complete)
{
    return post(control, QStringLiteral("/api/v2/checked/filelist"), {{QStringLiteral("liveid"), liveId}},
                std::move(complete));
}

std::shared_ptr<NQBaseDataEngine> VLMSlideListDataEngine::selectFileWithControl(QObject *control, const QString &liveId,
                                                                                const QString &ids,
                                                                                NQResponseBlock complete)
{
    return post(control, QStringLiteral("/api/v2/select/file"),
                {{QStringLiteral("live_id"), liveId}, {QStringLiteral("filesystem_id"), ids}}, std::move(complete));
}
