// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// One API call, described once: made by the data-engine base, read by the request builder and the client.

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

// The verdict of a failed call. `code` is the reply's "code", -800 for a reply that is not a JSON object (or no
// reply at all), the HTTP status for an HTTP error, or the negative network error number (time-out: -4).
// `description` is the reply's "error_msg", or "网络错误". `data` is the reply object when one arrived; `URL` is
// the request's URL without its query (the query may carry the access token).
struct NQAPIError {
    int code = 0;
    QString description;
    QJsonObject data;
    QString URL;
};

using NQResponseBlock = std::function<void(const QJsonObject &reply, const std::optional<NQAPIError> &error)>;
using NQProgressBlock = std::function<void(qint64 done, qint64 total)>;

struct NQAPIBaseRequestDataModel {
    enum RequestType : unsigned { Get = 0, FormPost = 1, MultipartPost = 2 };

    QString apiMethodPath; // "/api/v1/userview", or a full URL beginning with "http"
    unsigned serviceType = 0;
    QVariantMap parameters; // the call's own parameters (texts or numbers)
    unsigned requestType = FormPost;
    bool needBaseURL = true;
    QString dataFilePath; // multipart only: the file sent as the file part
    QString dataName; // its form field name; "data" when empty
    QString fileName; // its file name; "data.zip" when empty
    QString mimeType; // its MIME type; "application/zip" when empty
    NQProgressBlock uploadProgressBlock;
    NQProgressBlock downloadProgressBlock;
    NQResponseBlock responseBlock;
};
