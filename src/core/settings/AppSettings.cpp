// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/settings/AppSettings.h"

#include "platform/UserDefaults.h"

#include <QHash>
#include <QHostAddress>
#include <QUrl>

namespace AppSettings {

QString defaultValue(const char *key)
{
    static const QHash<QString, QString> defaults{
        {QLatin1String(kProductionApiHost), QStringLiteral("https://api.velmora.com")},
        {QLatin1String(kSandboxApiHost), QStringLiteral("https://sandbox-api.velmora.com")},
        {QLatin1String(kWebSite), QStringLiteral("https://www.velmora.com")},
        {QLatin1String(kRoomHost), QStringLiteral("ws.velmora.com")},
        {QLatin1String(kStoreLookupUrl), QStringLiteral("https://store.velmora.com/lookup?id=0")},
        {QLatin1String(kApiEnvironment), QStringLiteral("release")},
        {QLatin1String(kCustomApiBaseUrl), QString()},
        {QLatin1String(kCdnKeySliceCuts), QStringLiteral("6,11,19")},
        {QLatin1String(kCdnKeySliceOrder), QStringLiteral("2,0,3,1")},
        {QLatin1String(kCloudAvAppId), QStringLiteral("1400000001")},
        {QLatin1String(kWebinarAppId), QStringLiteral("1001")},
        {QLatin1String(kWebinarSigningKey), QString()},
    };
    return defaults.value(QLatin1String(key));
}

QString value(const char *key)
{
    const QString stored = UserDefaults::standard().string(QLatin1String(key));
    return stored.isEmpty() ? defaultValue(key) : stored;
}

void setValue(const char *key, const QString &value)
{
    if (value.isEmpty())
        UserDefaults::standard().remove(QLatin1String(key));
    else
        UserDefaults::standard().setValue(QLatin1String(key), value);
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

bool isPrivateTransport(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopbackHost(url.host()));
}

} // namespace AppSettings
