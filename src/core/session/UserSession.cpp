// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/session/UserSession.h"

#include "core/tools/PZTools.h"
#include "platform/CredentialStore.h"
#include "platform/UserDefaults.h"

namespace {
const QString kAccessTokenKey = QStringLiteral("Accesstoken");
const QString kRefreshTokenKey = QStringLiteral("Refreshtoken");
const QString kCdnModelKey = QStringLiteral("cdnModel");
const QString kWebinarLiveDetailKey = QStringLiteral("webinarLiveDetail");
} // namespace

UserSession::UserSession(QObject *parent)
    : QObject(parent), m_credentials(new CredentialStore(CredentialStore::defaultServiceName(), this))
{ }

// ---- tokens -------------------------------------------------------------------------------------------------------

void UserSession::loadStoredTokens(std::function<void()> done)
{
    m_credentials->load({kAccessTokenKey, kRefreshTokenKey}, [this, done] {
        migrateLegacyToken(kAccessTokenKey);
        migrateLegacyToken(kRefreshTokenKey);
        if (done)
            done();
    });
}

void UserSession::migrateLegacyToken(const QString &key)
{
    // Earlier installations kept the tokens in the user defaults under the same keys. Such a token moves to the
    // credential store; the plaintext copy is removed once the store holds it (without a working store it stays
    // where it was, so the user is not signed out, and is read into memory only).
    UserDefaults &defaults = UserDefaults::standard();
    if (m_credentials->contains(key) || !defaults.contains(key))
        return;
    m_credentials->write(key, defaults.string(key), [key](bool stored) {
        if (stored) {
            UserDefaults::standard().remove(key);
            UserDefaults::standard().sync();
        }
    });
}

QString UserSession::getAccesstoken() const
{
    return m_credentials->value(kAccessTokenKey).value_or(QString());
}

QString UserSession::getRefreshtoken() const
{
    return m_credentials->value(kRefreshTokenKey).value_or(QString());
}

void UserSession::setAccesstoken(const QString &token)
{
    m_credentials->write(kAccessTokenKey, token);
    // A new value supersedes any plaintext copy of an earlier installation, which must not come back next run.
    if (UserDefaults::standard().contains(kAccessTokenKey))
        UserDefaults::standard().remove(kAccessTokenKey);
}

void UserSession::setRefreshtoken(const QString &token)
{
    m_credentials->write(kRefreshTokenKey, token);
    if (UserDefaults::standard().contains(kRefreshTokenKey))
        UserDefaults::standard().remove(kRefreshTokenKey);
}

// ---- CDN signing --------------------------------------------------------------------------------------------------

void UserSession::setCdnModel(std::optional<CDNModel> cdn)
{
    m_cdnModel = std::move(cdn);
    emit cdnModelChanged();
}

QString UserSession::getCDNURLWithURL(const QString &path)
{
    if (!m_cdnModel || m_cdnModel->cdn_url.isEmpty()) {
        reloadCdnModel();
        return {};
    }
    // The path is used unchanged: one that starts with "/" gives "//" in both the digest input and the URL.
    const QString digest = PZTools::md5(m_cdnModel->cdn_key + m_cdnModel->cdn_time + QLatin1Char('/') + path);
    return m_cdnModel->cdn_url + QLatin1Char('/') + m_cdnModel->cdn_time + QLatin1Char('/') + digest + QLatin1Char('/')
           + path;
}

void UserSession::reloadCdnModel()
{
    // At most once per run. The user default is only read: the signing key is never written outside memory.
    if (m_cdnReloaded)
        return;
    m_cdnReloaded = true;
    CDNModel model;
    const QVariantMap stored = UserDefaults::standard().value(kCdnModelKey).toMap();
    model.cdn_url = stored.value(QStringLiteral("cdn_url")).toString();
    model.cdn_key = stored.value(QStringLiteral("cdn_key")).toString();
    model.cdn_time = stored.value(QStringLiteral("cdn_time")).toString();
    m_cdnModel = std::move(model);
}

// ---- meeting-number detail ------------------------------------------------------------------------------------------

void UserSession::setWebinarLiveDetailWith(const std::optional<QJsonObject> &detail)
{
    UserDefaults &defaults = UserDefaults::standard();
    if (detail)
        defaults.setValue(kWebinarLiveDetailKey, PZTools::dataTOjsonString(*detail));
    else
        defaults.remove(kWebinarLiveDetailKey);
}

std::optional<QJsonObject> UserSession::getWebinarLiveDetail() const
{
    const UserDefaults &defaults = UserDefaults::standard();
    if (!defaults.contains(kWebinarLiveDetailKey))
        return std::nullopt;
    const QJsonValue value = PZTools::jsonStringToNSDictionary(defaults.string(kWebinarLiveDetailKey));
    if (!value.isObject())
        return std::nullopt;
    return value.toObject();
}
