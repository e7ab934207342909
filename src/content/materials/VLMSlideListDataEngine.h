// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The endpoints of the materials panel and the file library. Every call is owned by `control` (cancelled with it)
// and shows nothing itself: the calling screen reports failures. Ids placed into a path are one encoded segment.

#include "core/api/NQBaseDataEngine.h"

#include <optional>

class VLMSlideListDataEngine {
public:
    VLMSlideListDataEngine() = delete;

    // The form part an upload sends: the file name (after the last "/") and its media type by the extension
    // (after the last "."), compared exactly; none for a path without "." or without "/".
    struct UploadPart {
        QString fileName;
        QString mimeType; // empty: the client's default part type
    };
    [[nodiscard]] static std::optional<UploadPart> uploadPart(const QString &filePath);

    static std::shared_ptr<NQBaseDataEngine> getFileFolderWithControl(QObject *control, const QString &liveId,
                                                                      NQResponseBlock complete);
    static std::shared_ptr<NQBaseDataEngine> fileFolderReleaseWithControl(QObject *control, const QString &liveId,
                                                                          const QString &deckId,
                                                                          NQResponseBlock complete);
    // None when the path is refused (see uploadPart); `progress` gets the bytes sent of the request body.
    static std::shared_ptr<NQBaseDataEngine> uploadSlideWithControl(QObject *control, const QString &liveId,
                                                                    const QString &filePath, NQProgressBlock progress,
                                                                    NQResponseBlock complete);
    static std::shared_ptr<NQBaseDataEngine> chckFileStutasWithControl(QObject *control, const QString &liveId,
                                                                       const QString &fileId, const QString &sha1,
                                                                       NQResponseBlock complete);
    static std::shared_ptr<NQBaseDataEngine> deleteFileWithControl(QObject *control, const QString &liveId,
                                                                   const QString &deckId, NQResponseBlock complete);
    static std::shared_ptr<NQBaseDataEngine> getDiseaseListWithControl(QObject *control, NQResponseBlock complete);
    static std::shared_ptr<NQBaseDataEngine> getFileListWithControl(QObject *control, const QString &pid,
                                                                    const std::optional<QString> &diseaseId,
                                                                    NQResponseBlock complete);
    static std::shared_ptr<NQBaseDataEngine> checkFileListWithControl(QObject *control, const QString &liveId,
                                                                      NQResponseBlock complete);
    static std::shared_ptr<NQBaseDataEngine> selectFileWithControl(QObject *control, const QString &liveId,
                                                                   const QString &ids, NQResponseBlock complete);
};
