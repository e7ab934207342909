// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The base every data engine sends its call through: makes the call description, runs it on NQAPIClient, files the
// call with its owner (`control`) so that it is cancelled when the owner is destroyed, shows an error as the alert
// type asks and calls the caller back on the main thread.

#include "core/api/NQAPIBaseRequestDataModel.h"

#include <QObject>
#include <QPointer>

#include <memory>

// The server a call goes to (NQServerFactory); the main API is the only one.
enum class NQServiceType : unsigned { Main = 0 };

// How a failed call is shown to the user (see NQErrorPresenter).
enum class NQAlertType : int {
    None = 0, // nothing is shown: the caller decides
    Toast = 1, // an error toast
    Alert = 2, // a modal alert "提示" with "确定"
    ModalAlert = 3 // the same modal alert
};

class NQBaseDataEngine : public std::enable_shared_from_this<NQBaseDataEngine> {
public:
    using Complete = NQResponseBlock;

    NQBaseDataEngine() = default;
    ~NQBaseDataEngine();
    NQBaseDataEngine(const NQBaseDataEngine &) = delete;
    NQBaseDataEngine &operator=(const NQBaseDataEngine &) = delete;

    // Sends one call. `control` owns it (may be null: the call then cannot be cancelled with a screen). A path
    // beginning with "http" is used as it is; any other is joined to the environment's base URL.
    static std::shared_ptr<NQBaseDataEngine> callAPIWithServiceType(QObject *control, NQServiceType serviceType,
                                                                    const QString &path, const QVariantMap &param,
                                                                    NQAPIBaseRequestDataModel::RequestType requestType,
                                                                    NQAlertType alertType,
                                                                    NQProgressBlock uploadProgress, Complete complete);

    // Sends a multipart upload of `filePath` with the form fields of `param`. Field name, file name and MIME type
    // default to "data", "data.zip" and "application/zip". An upload never shows an error itself.
    static std::shared_ptr<NQBaseDataEngine>
    uploadAPIWithServiceType(QObject *control, NQServiceType serviceType, const QString &path, const QVariantMap &param,
                             const QString &filePath, const QString &dataName, const QString &fileName,
                             const QString &mimeType, NQAPIBaseRequestDataModel::RequestType requestType,
                             NQAlertType alertType, NQProgressBlock uploadProgress, NQProgressBlock downloadProgress,
                             Complete complete);

    void cancelRequest();
    [[nodiscard]] quint64 requestID() const { return m_requestID; }
    void setRequestID(quint64 requestID) { m_requestID = requestID; }

    // The text an error is shown with: the reply's "error_msg" when it has one, else the error's description.
    [[nodiscard]] static QString messageForError(const QJsonObject &reply, const NQAPIError &error);

private:
    static std::shared_ptr<NQBaseDataEngine> send(QObject *control, std::shared_ptr<NQAPIBaseRequestDataModel> model,
                                                  NQAlertType alertType, bool showsErrors, Complete complete);

    quint64 m_requestID = 0;
};
