// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The one process-wide session state: the logged-in user, the tokens, the CDN signing data, the open live with the
// user's roles in it, and the windows of the open live. Used on the main thread only (getInstance may be called
// from any thread).

#include "models/ReplyModels.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <optional>

#include <QWidget>

class PZSingleton : public QObject {
    Q_OBJECT
public:
    static PZSingleton *getInstance();

    // ---- tokens (credential store, read from an in-memory copy) ------------------------------------------------
    [[nodiscard]] QString getAccesstoken() const;
    [[nodiscard]] QString getRefreshtoken() const;
    void setAccesstoken(const QString &token);
    void setRefreshtoken(const QString &token);

    // ---- session fields ----------------------------------------------------------------------------------------
    [[nodiscard]] const std::optional<UserModel> &usermodel() const { return m_usermodel; }
    void setUsermodel(std::optional<UserModel> user);

    [[nodiscard]] const std::optional<CDNModel> &cdnModel() const { return m_cdnModel; }
    void setCdnModel(std::optional<CDNModel> cdn) { m_cdnModel = std::move(cdn); }

    [[nodiscard]] const std::optional<LiveDetailModel> &liveInfo() const { return m_liveInfo; }
    void setLiveInfo(std::optional<LiveDetailModel> detail);

    [[nodiscard]] float serverClientDifftime() const { return m_serverClientDifftime; }
    void setServerClientDifftime(float seconds) { m_serverClientDifftime = seconds; }

    [[nodiscard]] QString avSig() const { return m_avSig; }
    void setAvSig(const QString &sig) { m_avSig = sig; }
    [[nodiscard]] QString privMapEncrypt() const { return m_privMapEncrypt; }
    void setPrivMapEncrypt(const QString &value) { m_privMapEncrypt = value; }

    [[nodiscard]] bool selfIsHost() const { return m_selfIsHost; }
    void setSelfIsHost(bool on) { m_selfIsHost = on; }
    [[nodiscard]] bool isCompere() const { return m_isCompere; }
    void setIsCompere(bool on) { m_isCompere = on; }
    [[nodiscard]] bool isSpeaker() const { return m_isSpeaker; }
    void setIsSpeaker(bool on) { m_isSpeaker = on; }
    [[nodiscard]] bool isInitLiveSDK() const { return m_isInitLiveSDK; }
    void setIsInitLiveSDK(bool on) { m_isInitLiveSDK = on; }

    QVariantMap &videoConfig() { return m_videoConfig; }
    void setVideoConfig(const QVariantMap &config) { m_videoConfig = config; }

    [[nodiscard]] double screen_height() const { return m_screenHeight; }
    void setScreen_height(double height) { m_screenHeight = height; }

    [[nodiscard]] QString currentLiveID() const { return m_currentLiveID; }
    void setCurrentLiveID(const QString &id) { m_currentLiveID = id; }

    [[nodiscard]] QString launchToLiveID() const { return m_launchToLiveID; }
    void setLaunchToLiveID(const QString &id) { m_launchToLiveID = id; }

    // Windows of the open live. They are owned by their openers; the session only points at them.
    [[nodiscard]] QWidget *mainWindowC() const { return m_mainWindowC; }
    void setMainWindowC(QWidget *w) { m_mainWindowC = w; }
    [[nodiscard]] QObject *mainVideoViewVC() const { return m_mainVideoViewVC; }
    void setMainVideoViewVC(QObject *console) { m_mainVideoViewVC = console; }
    [[nodiscard]] QWidget *liveHistoryWindowVC() const { return m_liveHistoryWindowVC; }
    void setLiveHistoryWindowVC(QWidget *w) { m_liveHistoryWindowVC = w; }
    [[nodiscard]] QObject *liveHistoryVC() const { return m_liveHistoryVC; }
    void setLiveHistoryVC(QObject *viewer) { m_liveHistoryVC = viewer; }
    [[nodiscard]] QWidget *liveAnswerWindowVC() const { return m_liveAnswerWindowVC; }
    void setLiveAnswerWindowVC(QWidget *w) { m_liveAnswerWindowVC = w; }
    [[nodiscard]] QObject *liveAnswerVC() const { return m_liveAnswerVC; }
    void setLiveAnswerVC(QObject *quiz) { m_liveAnswerVC = quiz; }
    [[nodiscard]] QWidget *liveListTwoWindowVC() const { return m_liveListTwoWindowVC; }
    void setLiveListTwoWindowVC(QWidget *w) { m_liveListTwoWindowVC = w; }

    // ---- CDN signing ---------------------------------------------------------------------------------------------
    [[nodiscard]] QString getCDNURLWithURL(const QString &path);

    // ---- roles ---------------------------------------------------------------------------------------------------
    [[nodiscard]] bool checkUserIsHostWithID(const QString &id) const;
    [[nodiscard]] bool checkUserIsCompereWithID(const QString &id) const;
    [[nodiscard]] bool isSpeakerWithModel(const VLMOnlineUserModel &member) const;
    // Two ids name the same account: both are positive 64-bit decimal numbers of equal value.
    [[nodiscard]] static bool sameId(const QString &a, const QString &b);

private:
    PZSingleton();

    std::optional<UserModel> m_usermodel;
    std::optional<CDNModel> m_cdnModel;
    std::optional<LiveDetailModel> m_liveInfo;
    float m_serverClientDifftime = 0;
    QString m_avSig;
    QString m_privMapEncrypt;
    bool m_selfIsHost = false;
    bool m_isCompere = false;
    bool m_isSpeaker = false;
    bool m_isInitLiveSDK = false;
    QVariantMap m_videoConfig;
    double m_screenHeight = 0;
    QString m_currentLiveID;
    QString m_launchToLiveID;
    QString m_accessToken;
    QString m_refreshToken;
    QPointer<QWidget> m_mainWindowC;
    QPointer<QObject> m_mainVideoViewVC;
    QPointer<QWidget> m_liveHistoryWindowVC;
    QPointer<QObject> m_liveHistoryVC;
    QPointer<QWidget> m_liveAnswerWindowVC;
    QPointer<QObject> m_liveAnswerVC;
    QPointer<QWidget> m_liveListTwoWindowVC;
};
