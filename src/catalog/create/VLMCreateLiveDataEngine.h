// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The calls behind live creation, on the production API whatever environment is chosen, and the two small models
// the pickers mark. Shows nothing itself; each call is cancelled when `control` goes away.

#include "core/api/VLMLiveVideoDataEngine.h"
#include "core/models/JsonModel.h"

#include <memory>

// One department of the company. `isSelect`: 1 marked, 2 (or 0, never set) not marked.
struct VLMDiseaseModel {
    QString _id;
    QString title;
    int isSelect = 0;

    [[nodiscard]] bool marked() const { return isSelect == 1; }

    VLM_JSON_MODEL(VLMDiseaseModel, VLM_FIELD_KEY(_id, "id"), VLM_FIELD(title), VLM_FIELD(isSelect))
};

// One person who may be picked as a speaker. `isSelect` as for departments.
struct VLMSpeakModel {
    QString uasid;
    QString nickname;
    QString avatar;
    int isSelect = 0;

    [[nodiscard]] bool marked() const { return isSelect == 1; }

    VLM_JSON_MODEL(VLMSpeakModel, VLM_FIELD(uasid), VLM_FIELD(nickname), VLM_FIELD(avatar), VLM_FIELD(isSelect))
};

// The pickers mark the very objects their opener keeps.
using VLMDiseaseList = QList<std::shared_ptr<VLMDiseaseModel>>;
using VLMSpeakList = QList<std::shared_ptr<VLMSpeakModel>>;

class VLMCreateLiveDataEngine {
public:
    VLMCreateLiveDataEngine() = delete;

    // "companydisease": the company's departments.
    static std::shared_ptr<NQBaseDataEngine> companydiseaseWithcompany_id(const QString &companyId, QObject *control,
                                                                          NQResponseBlock complete);
    // "userrelations": every person of one speaker group (one page of up to 10000).
    static std::shared_ptr<NQBaseDataEngine> userrelationsWithType(const QString &type, QObject *control,
                                                                   NQResponseBlock complete);
    // "live/create" with the form's parameters, unchanged.
    static std::shared_ptr<NQBaseDataEngine> creatLiveWithparm(const QVariantMap &parm, QObject *control,
                                                               NQResponseBlock complete);
    // "companyseeting": the company's live settings.
    static std::shared_ptr<NQBaseDataEngine> companySeeting(const QString &companyId, QObject *control,
                                                            NQResponseBlock complete);

    // The models of a reply's "data" list, in order; none without one.
    [[nodiscard]] static VLMDiseaseList diseasesFromReply(const QJsonObject &reply);
    [[nodiscard]] static VLMSpeakList speakersFromReply(const QJsonObject &reply);
};
