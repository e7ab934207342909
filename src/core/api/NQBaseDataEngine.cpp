// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/api/NQBaseDataEngine.h"

#include "core/api/NQAPIClient.h"
#include "core/api/NQErrorPresenter.h"
#include "core/api/NQNetworkingAutoCancelRequests.h"
#include "core/models/ServerText.h"

NQBaseDataEngine::~NQBaseDataEngine()
{
    cancelRequest();
}

void NQBaseDataEngine::cancelRequest()
{
    if (m_requestID != 0)
        NQAPIClient::sharedInstance()->cancelRequestWithRequestID(m_requestID);
}

QString NQBaseDataEngine::messageForError(const QJsonObject &reply, const NQAPIError &error)
{
    const QString message = ServerText::shown(reply.value(QStringLiteral("error_msg")));
    return message.isEmpty() ? error.description : message;
}

std::shared_ptr<NQBaseDataEngine> NQBaseDataEngine::send(QObject *control,
                                                         std::shared_ptr<NQAPIBaseRequestDataModel> model,
                                                         NQAlertType alertType, bool showsErrors, Complete complete)
{
    auto engine = std::make_shared<NQBaseDataEngine>();
    model->needBaseURL = !model->apiMethodPath.startsWith(QLatin1String("http"));

    const QPointer<QObject> guard(control);
    const bool owned = control != nullptr;
    // The closure holds the engine until the reply has been handled; the owner's registry holds it too.
    model->responseBlock = [engine, guard, owned, alertType, showsErrors, complete = std::move(complete)](
                               const QJsonObject &reply, const std::optional<NQAPIError> &error) {
        const quint64 requestID = engine->requestID();
        engine->setRequestID(0); // finished: nothing is left to cancel
        if (owned && !guard)
            return; // the owner is gone (its registry cancels what is still running): no alert, no callback
        if (complete) {
            if (error && showsErrors)
                NQErrorPresenter::present(alertType, messageForError(reply, *error));
            complete(reply, error);
        }
        if (guard)
            NQNetworkingAutoCancelRequests::forObject(guard)->removeEngineWithRequestID(requestID);
    };

    engine->setRequestID(NQAPIClient::sharedInstance()->callRequestWithRequestModel(std::move(model)));
    if (control)
        NQNetworkingAutoCancelRequests::forObject(control)->setEngine(engine, engine->requestID());
    return engine;
}

std::shared_ptr<NQBaseDataEngine>
NQBaseDataEngine::callAPIWithServiceType(QObject *control, NQServiceType serviceType, const QString &path,
                                         const QVariantMap &param, NQAPIBaseRequestDataModel::RequestType requestType,
                                         NQAlertType alertType, NQProgressBlock uploadProgress, Complete complete)
{
    auto model = std::make_shared<NQAPIBaseRequestDataModel>();
    model->apiMethodPath = path;
    model->serviceType = static_cast<unsigned>(serviceType);
    model->parameters = param;
    model->requestType = requestType;
    model->uploadProgressBlock = std::move(uploadProgress);
    return send(control, std::move(model), alertType, true, std::move(complete));
}

std::shared_ptr<NQBaseDataEngine> NQBaseDataEngine::uploadAPIWithServiceType(
    QObject *control, NQServiceType serviceType, const QString &path, const QVariantMap &param, const QString &filePath,
    const QString &dataName, const QString &fileName, const QString &mimeType,
    NQAPIBaseRequestDataModel::RequestType requestType, NQAlertType alertType, NQProgressBlock uploadProgress,
    NQProgressBlock downloadProgress, Complete complete)
{
    auto model = std::make_shared<NQAPIBaseRequestDataModel>();
    model->apiMethodPath = path;
    model->serviceType = static_cast<unsigned>(serviceType);
    model->parameters = param;
    model->requestType = requestType;
    model->dataFilePath = filePath;
    model->dataName = dataName;
    model->fileName = fileName;
    model->mimeType = mimeType;
    model->uploadProgressBlock = std::move(uploadProgress);
    model->downloadProgressBlock = std::move(downloadProgress);
    return send(control, std::move(model), alertType, false, std::move(complete));
}
