// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/settings/WebSite.h"

#include "core/settings/AppSettings.h"

#include <QUrlQuery>

namespace WebSite {

namespace {

int effectivePort(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
}

} // namespace

QUrl base()
{
    return QUrl(AppSettings::value(AppSettings::kWebSite));
}

QString apiBase()
{
    QString site = AppSettings::value(AppSettings::kWebSite);
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return site + QStringLiteral("/api/v1");
}

bool isOwnSite(const QUrl &url)
{
    const QUrl site = base();
    if (!AppSettings::isPrivateTransport(url) || !AppSettings::isPrivateTransport(site))
        return false;
    if (url.scheme().compare(site.scheme(), Qt::CaseInsensitive) != 0 || effectivePort(url) != effectivePort(site))
        return false;
    const QString host = url.host().toLower();
    const QString siteHost = site.host().toLower();
    return host == siteHost || host.endsWith(QLatin1Char('.') + siteHost);
}

QUrl pageAddress(const QUrl &address, const QString &accessToken)
{
    QUrl url = address;
    QUrlQuery query(url);
    if (!accessToken.isEmpty() && isOwnSite(url))
        query.addQueryItem(QStringLiteral("accesstoken"), QString::fromLatin1(QUrl::toPercentEncoding(accessToken)));
    query.addQueryItem(QStringLiteral("platform"), QStringLiteral("osx"));
    url.setQuery(query);
    return url;
}

QString forLog(const QUrl &address)
{
    return address.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

} // namespace WebSite
