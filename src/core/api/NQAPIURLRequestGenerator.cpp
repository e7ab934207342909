// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/api/NQAPIURLRequestGenerator.h"

#include "core/api/NQAPIClient.h"
#include "core/api/NQBaseServers.h"
#include "core/api/NQCommonParamsGenerator.h"
#include "core/api/NQServerFactory.h"
#include "core/models/ServerText.h"
#include "core/settings/AppSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

constexpr char kMask[] = "******";
const QString kDefaultDataName = QStringLiteral("data");
const QString kDefaultFileName = QStringLiteral("data.zip");
const QString kDefaultMimeType = QStringLiteral("application/zip");

bool sameOrigin(const QUrl &url, const QString &baseText)
{
    const QUrl base(baseText);
    return base.isValid() && !base.host().isEmpty() && url.host().compare(base.host(), Qt::CaseInsensitive) == 0
           && url.port(443) == base.port(443);
}

QString valueText(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return value.toString();
}

QByteArray quoted(const QString &text)
{
    QByteArray out = text.toUtf8();
    out.replace('\\', "\\\\").replace('"', "\\\"").replace('\r', ' ').replace('\n', ' ');
    return '"' + out + '"';
}

} // namespace

NQAPIURLRequestGenerator *NQAPIURLRequestGenerator::sharedInstance()
{
    static NQAPIURLRequestGenerator instance;
    return &instance;
}

QString NQAPIURLRequestGenerator::URLStringWithServiceUrl(const QString &serviceUrl, const QString &path)
{
    const QUrl base(serviceUrl, QUrl::StrictMode);
    if (serviceUrl.isEmpty() || !base.isValid())
        return {};
    if (path.isEmpty())
        return base.toString();
    return base.resolved(QUrl(path)).toString();
}

QVariantMap NQAPIURLRequestGenerator::commonParamsForUrl(const QUrl &url, NQBaseServers *server)
{
    const QString scheme = url.scheme().toLower();
    bool token = false;
    bool common = false;
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && AppSettings::isLoopbackHost(url.host())) {
        token = common = true;
    } else if (scheme == QLatin1String("https")) {
        token = (server && sameOrigin(url, server->apiBaseUrl()))
                || sameOrigin(url, AppSettings::value(AppSettings::kProductionApiHost))
                || sameOrigin(url, AppSettings::value(AppSettings::kSandboxApiHost));
        common = token || sameOrigin(url, AppSettings::value(AppSettings::kWebSite));
    }
    if (!common)
        return {};
    QVariantMap params = NQCommonParamsGenerator::commonParamsDictionary(NQAPIClient::sharedInstance()->session());
    if (!token)
        params.remove(QStringLiteral("accesstoken"));
    return params;
}

QByteArray NQAPIURLRequestGenerator::formEncode(const QVariantMap &parameters)
{
    QByteArray out;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(valueText(it.value()));
    }
    return out;
}

QVariantMap NQAPIURLRequestGenerator::maskedParameters(const QVariantMap &parameters)
{
    QVariantMap masked = parameters;
    for (auto it = masked.begin(); it != masked.end(); ++it) {
        if (it.key().contains(QLatin1String("password"), Qt::CaseInsensitive)
            || it.key().contains(QLatin1String("token"), Qt::CaseInsensitive))
            it.value() = QString::fromLatin1(kMask);
        else if (it.value().typeId() == QMetaType::QString)
            it.value() = ServerText::logged(it.value().toString()); // a member's text (a comment) may be long
    }
    return masked;
}

bool NQAPIURLRequestGenerator::isEmptyString(const QVariant &value)
{
    return !value.isValid() || value.typeId() != QMetaType::QString || value.toString().isEmpty();
}

std::optional<NQAPIURLRequest>
NQAPIURLRequestGenerator::generateWithRequestDataModel(const NQAPIBaseRequestDataModel &model)
{
    NQBaseServers *server = NQServerFactory::sharedInstance()->serviceWithType(model.serviceType);

    QString urlText = model.apiMethodPath;
    if (model.needBaseURL && server)
        urlText = URLStringWithServiceUrl(server->apiBaseUrl(), model.apiMethodPath);
    const QUrl url(urlText);
    if (urlText.isEmpty() || !url.isValid() || url.host().isEmpty()) {
        qWarning("NQAPIURLRequestGenerator: no usable URL for the call");
        return std::nullopt;
    }
    // Full URLs fixed by the call (token refresh, logins) get the same rule as the base URLs.
    if (!AppSettings::isPrivateTransport(url)) {
        qWarning("NQAPIURLRequestGenerator: call refused (needs https, or http to a loopback host)");
        return std::nullopt;
    }

    // The store lookup is a foreign service: it gets the call's own parameters only.
    QVariantMap parameters;
    if (model.apiMethodPath != AppSettings::value(AppSettings::kStoreLookupUrl))
        parameters = commonParamsForUrl(url, server);
    for (auto it = model.parameters.cbegin(); it != model.parameters.cend(); ++it)
        parameters.insert(it.key(), it.value());

    // The URL is logged without its query; only the masked parameters show what was sent.
    QUrl logged = url;
    logged.setQuery(QString());
    qInfo().noquote() << QStringLiteral("url:%1 /d parm:%2")
                             .arg(logged.toString(), QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(
                                                                                         maskedParameters(parameters)))
                                                                           .toJson(QJsonDocument::Compact)));

    NQAPIURLRequest out;
    QUrl target = url;
    switch (model.requestType) {
    case NQAPIBaseRequestDataModel::Get: {
        out.method = "GET";
        const QByteArray query = formEncode(parameters);
        if (!query.isEmpty()) {
            QByteArray encoded = url.toEncoded();
            encoded += (url.hasQuery() ? '&' : '?') + query;
            target = QUrl::fromEncoded(encoded, QUrl::StrictMode);
        }
        break;
    }
    case NQAPIBaseRequestDataModel::FormPost:
        out.method = "POST";
        out.body = formEncode(parameters);
        break;
    case NQAPIBaseRequestDataModel::MultipartPost: {
        out.method = "POST";
        auto multipart = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
        for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
            QHttpPart part;
            part.setRawHeader("Content-Disposition", "form-data; name=" + quoted(it.key()));
            part.setBody(valueText(it.value()).toUtf8());
            multipart->append(part);
        }
        if (!model.dataFilePath.isEmpty()) {
            auto *file = new QFile(model.dataFilePath, multipart.get());
            if (!QFileInfo(model.dataFilePath).isFile() || !file->open(QIODevice::ReadOnly)) {
                qWarning("NQAPIURLRequestGenerator: the file to upload cannot be read");
                return std::nullopt;
            }
            const QString name = model.dataName.isEmpty() ? kDefaultDataName : model.dataName;
            const QString fileName = model.fileName.isEmpty() ? kDefaultFileName : model.fileName;
            const QString mimeType = model.mimeType.isEmpty() ? kDefaultMimeType : model.mimeType;
            QHttpPart part;
            part.setRawHeader("Content-Disposition",
                              "form-data; name=" + quoted(name) + "; filename=" + quoted(fileName));
            part.setHeader(QNetworkRequest::ContentTypeHeader, mimeType);
            part.setBodyDevice(file);
            multipart->append(part);
        }
        out.multipart = std::move(multipart);
        break;
    }
    default:
        qWarning("NQAPIURLRequestGenerator: unknown request type %u", model.requestType);
        return std::nullopt;
    }
    if (!target.isValid())
        return std::nullopt;

    out.request.setUrl(target);
    if (model.requestType == NQAPIBaseRequestDataModel::FormPost)
        out.request.setHeader(QNetworkRequest::ContentTypeHeader,
                              QByteArrayLiteral("application/x-www-form-urlencoded"));
    out.request.setTransferTimeout(kRequestTimeoutMs);
    // API replies are never kept on disk (they and their URLs may carry the access token).
    out.request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    out.request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    return out;
}
