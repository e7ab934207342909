// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/api/NQBaseServers.h"

#include "core/settings/AppSettings.h"
#include "platform/UserDefaults.h"

#include <QUrl>

namespace {

// Only base URLs that keep the traffic private are used: https anywhere, plain http to this machine only.
QString usableBaseUrl(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    if (AppSettings::isPrivateTransport(url))
        return text;
    qWarning("NQBaseServers: base URL refused (needs https, or http to a loopback host)");
    return {};
}

} // namespace

void NQBaseServers::setEnvironmentType(unsigned environment)
{
    UserDefaults &defaults = UserDefaults::standard();
    if (environment == Custom) {
        if (!defaults.contains(className()))
            defaults.setValue(className(), apiBaseUrl());
        m_customApiBaseUrl = defaults.string(className());
    } else {
        defaults.remove(className());
    }
    m_environmentType = environment;
    m_apiBaseUrl.clear();
    m_apiBaseUrlKnown = false;
}

QString NQBaseServers::apiBaseUrl()
{
    if (m_apiBaseUrlKnown)
        return m_apiBaseUrl;
    QString base;
    switch (m_environmentType) {
    case Develop:
        base = developApiBaseUrl();
        break;
    case Test:
        base = testApiBaseUrl();
        break;
    case Prerelease:
        base = prereleaseApiBaseUrl();
        break;
    case Hotfix:
        base = hotfixApiBaseUrl();
        break;
    case Release:
        base = releaseApiBaseUrl();
        break;
    case Custom:
        base = m_customApiBaseUrl;
        break;
    default:
        break;
    }
    m_apiBaseUrl = base.isEmpty() ? QString() : usableBaseUrl(base);
    m_apiBaseUrlKnown = true;
    return m_apiBaseUrl;
}

int NQBaseServers::environmentFromName(const QString &name)
{
    static const char *const names[] = {"develop", "test", "prerelease", "hotfix", "release", "custom"};
    for (int i = 0; i < 6; ++i)
        if (name.trimmed().compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
