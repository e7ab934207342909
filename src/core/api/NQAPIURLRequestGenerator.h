// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Turns a call description into an HTTP request: the full URL, the common parameters merged under the call's own,
// the method and body by request type, and the time-out.

#include "core/api/NQAPIBaseRequestDataModel.h"

#include <QHttpMultiPart>
#include <QNetworkRequest>

#include <memory>
#include <optional>

class NQBaseServers;

struct NQAPIURLRequest {
    QNetworkRequest request;
    QByteArray method; // "GET" or "POST"
    QByteArray body; // form POST only
    std::unique_ptr<QHttpMultiPart> multipart;
};

class NQAPIURLRequestGenerator {
public:
    // Idle time-out of every request: the transfer ends when no data moved for this long.
    static constexpr int kRequestTimeoutMs = 20000;

    static NQAPIURLRequestGenerator *sharedInstance();

    // The request, or none for an unknown request type, a URL that cannot be made or is neither https nor http to a
    // loopback host, or a file part that cannot be read (an upload never goes out without the file it was asked to
    // carry).
    [[nodiscard]] std::optional<NQAPIURLRequest> generateWithRequestDataModel(const NQAPIBaseRequestDataModel &model);

    // The path resolved against the base URL; the base URL alone for an empty path; empty when the base does not
    // parse.
    [[nodiscard]] static QString URLStringWithServiceUrl(const QString &serviceUrl, const QString &path);

    // The parameters a request to this URL may carry besides its own. The access token goes only to the API hosts
    // over https (the environment's, production, sandbox) or to a loopback host; the other common parameters also
    // to the web site over https; a URL on any other host gets none. The store lookup gets none either.
    [[nodiscard]] static QVariantMap commonParamsForUrl(const QUrl &url, NQBaseServers *server);

    // "a=1&b=%E5%BC%A0": keys and values percent-encoded in full, so "+", "&", "=" and any non-ASCII text survive.
    [[nodiscard]] static QByteArray formEncode(const QVariantMap &parameters);
    // The parameters as they may be logged: the value of every key containing "password" or "token" masked, and
    // every other text cut as ServerText::logged() cuts it.
    [[nodiscard]] static QVariantMap maskedParameters(const QVariantMap &parameters);
    // Yes for an absent value, a value that is not a text, and the empty text.
    [[nodiscard]] static bool isEmptyString(const QVariant &value);

private:
    NQAPIURLRequestGenerator() = default;
};
