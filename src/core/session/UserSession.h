// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The signed-in user's session: the tokens (kept in the credential store), the user's model, the CDN signing data,
// the server-client time difference, the live a web link asked for and the settings that outlive one live (the
// video settings record, whether the older audio/video stack is logged in, the height of the live lists). The
// composition root makes one and hands it to what needs it; PZSingleton forwards to the one put in place. Used on
// the main thread only.

#include "core/models/ReplyModels.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class CredentialStore;

class UserSession : public QObject {
    Q_OBJECT
public:
    explicit UserSession(QObject *parent = nullptr);

    // ---- tokens (credential store, read from an in-memory copy) ------------------------------------------------
    // Reads the stored tokens into memory and moves tokens that earlier installations kept in the user defaults
    // into the credential store. Called once at start, before the first token is read; done runs on the main
    // thread when the tokens can be read.
    void loadStoredTokens(std::function<void()> done);
    // The stored token; a null text when none is stored.
    [[nodiscard]] QString getAccesstoken() const;
    [[nodiscard]] QString getRefreshtoken() const;
    // Keep the token and write it to the credential store (the empty text is stored as the empty text).
    void setAccesstoken(const QString &token);
    void setRefreshtoken(const QString &token);
    [[nodiscard]] CredentialStore &credentialStore() { return *m_credentials; }

    // ---- the user and the server ---------------------------------------------------------------------------------
    [[nodiscard]] const std::optional<UserModel> &usermodel() const { return m_usermodel; }
    void setUsermodel(std::optional<UserModel> user) { m_usermodel = std::move(user); }

    [[nodiscard]] float serverClientDifftime() const { return m_serverClientDifftime; }
    void setServerClientDifftime(float seconds) { m_serverClientDifftime = seconds; }

    // ---- CDN signing ---------------------------------------------------------------------------------------------
    [[nodiscard]] const std::optional<CDNModel> &cdnModel() const { return m_cdnModel; }
    // Keeps the signing data; cdnModelChanged() tells the pictures signed without it (or with earlier data).
    void setCdnModel(std::optional<CDNModel> cdn);
    // The signed URL of a CDN path; the empty text while no CDN data is held.
    [[nodiscard]] QString getCDNURLWithURL(const QString &path);

    // ---- what outlives one live ------------------------------------------------------------------------------------
    // The live a web link asked to open once the user is signed in; the empty text for none.
    [[nodiscard]] QString launchToLiveID() const { return m_launchToLiveID; }
    void setLaunchToLiveID(const QString &id) { m_launchToLiveID = id; }

    // The video settings record: the settings window and going on stage keep it for the rest of the run.
    QVariantMap &videoConfig() { return m_videoConfig; }
    void setVideoConfig(const QVariantMap &config) { m_videoConfig = config; }

    // The older audio/video stack is logged in (once per run).
    [[nodiscard]] bool isInitLiveSDK() const { return m_isInitLiveSDK; }
    void setIsInitLiveSDK(bool on) { m_isInitLiveSDK = on; }

    // The height of the live-list windows, which the sheets over them take.
    [[nodiscard]] double screen_height() const { return m_screenHeight; }
    void setScreen_height(double height) { m_screenHeight = height; }

    // ---- meeting-number detail ("webinarLiveDetail" user default) -------------------------------------------------
    // Stores the detail as JSON text; none removes it.
    void setWebinarLiveDetailWith(const std::optional<QJsonObject> &detail);
    // The stored detail; none when nothing or no JSON object is stored.
    [[nodiscard]] std::optional<QJsonObject> getWebinarLiveDetail() const;

signals:
    // The CDN signing data was set (a login's post-login steps, or the log-out clearing it): paths signed before now
    // may sign otherwise, and lists asked for before the data was held can fetch their pictures.
    void cdnModelChanged();

private:
    void reloadCdnModel();
    void migrateLegacyToken(const QString &key);

    CredentialStore *m_credentials = nullptr;
    std::optional<UserModel> m_usermodel;
    std::optional<CDNModel> m_cdnModel;
    bool m_cdnReloaded = false;
    float m_serverClientDifftime = 0;
    QString m_launchToLiveID;
    QVariantMap m_videoConfig;
    bool m_isInitLiveSDK = false;
    double m_screenHeight = 0;
};
