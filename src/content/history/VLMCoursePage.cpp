// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "content/history/VLMCoursePage.h"

#include "core/settings/AppSettings.h"

namespace VLMCoursePage {

std::optional<QUrl> urlFor(const QString &pagePath, const QString &liveId, const QString &accessToken)
{
    const QString path = pagePath.trimmed();
    if (path.isEmpty())
        return std::nullopt;
    QUrl url(AppSettings::value(AppSettings::kWebSite), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !AppSettings::isPrivateTransport(url))
        return std::nullopt;
    QString base = url.path();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // The live names only a path under the site: "?" or "#" in it stay part of the path.
    url.setPath(base + QStringLiteral("/api/v1") + (path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path),
                QUrl::DecodedMode);
    QByteArray query = "live_id=" + QUrl::toPercentEncoding(liveId) + "&platform=osx";
    if (url.scheme() == QLatin1String("https") && !accessToken.isEmpty())
        query += "&accesstoken=" + QUrl::toPercentEncoding(accessToken);
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    url.setFragment(QString());
    return url;
}

} // namespace VLMCoursePage
