// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The one process-wide session state: the logged-in user, the tokens, the CDN signing data, the open live with the
// user's roles in it, and the windows of the open live. Used on the main thread only (getInstance may be called
// from any thread).

#include "core/models/ReplyModels.h"
#include "core/models/VLMLiveListCellModel.h"
#include "core/session/AlertPresenter.h"
#include "platform/MediaPermissions.h"

#include <QColor>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QVariantMap>

#include <functional>
#include <optional>

class AppWindows;
class CredentialStore;
class QFont;
class QWidget;

class PZSingleton : public QObject {
    Q_OBJECT
public:
    static PZSingleton *getInstance();

    // ---- tokens (credential store, read from an in-memory copy) ------------------------------------------------
    // Reads the stored tokens into memory and moves tokens that earlier installations kept in the user defaults
    // into the credential store. The application calls it once at start, before the first token is read; done runs
    // on the main thread when the tokens can be read.
    void loadStoredTokens(std::function<void()> done);
    // The stored token; a null text when none is stored.
    [[nodiscard]] QString getAccesstoken() const;
    [[nodiscard]] QString getRefreshtoken() const;
    // Keep the token and write it to the credential store (the empty text is stored as the empty text).
    void setAccesstoken(const QString &token);
    void setRefreshtoken(const QString &token);
    [[nodiscard]] CredentialStore &credentialStore() { return *m_credentials; }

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

    // Windows of the open live. They are owned by their openers; the session only points at them (as objects: the
    // session knows no widgets).
    [[nodiscard]] QObject *mainWindowC() const { return m_mainWindowC; }
    void setMainWindowC(QObject *w) { m_mainWindowC = w; }
    [[nodiscard]] QObject *mainVideoViewVC() const { return m_mainVideoViewVC; }
    void setMainVideoViewVC(QObject *console) { m_mainVideoViewVC = console; }
    [[nodiscard]] QObject *liveHistoryWindowVC() const { return m_liveHistoryWindowVC; }
    void setLiveHistoryWindowVC(QObject *w) { m_liveHistoryWindowVC = w; }
    [[nodiscard]] QObject *liveHistoryVC() const { return m_liveHistoryVC; }
    void setLiveHistoryVC(QObject *viewer) { m_liveHistoryVC = viewer; }
    [[nodiscard]] QObject *liveAnswerWindowVC() const { return m_liveAnswerWindowVC; }
    void setLiveAnswerWindowVC(QObject *w) { m_liveAnswerWindowVC = w; }
    [[nodiscard]] QObject *liveAnswerVC() const { return m_liveAnswerVC; }
    void setLiveAnswerVC(QObject *quiz) { m_liveAnswerVC = quiz; }
    [[nodiscard]] QObject *answerDetailVC() const { return m_answerDetailVC; }
    void setAnswerDetailVC(QObject *screen) { m_answerDetailVC = screen; }
    [[nodiscard]] QObject *liveListTwoWindowVC() const { return m_liveListTwoWindowVC; }
    void setLiveListTwoWindowVC(QObject *w) { m_liveListTwoWindowVC = w; }

    // ---- the application's services (put in place by the application at start) ----------------------------------
    // The window opener; none until the application sets it.
    [[nodiscard]] AppWindows *appWindows() const { return m_appWindows; }
    void setAppWindows(AppWindows *windows) { m_appWindows = windows; }
    // Shows the alerts; none (alerts are only logged) until the application sets it. Not owned.
    [[nodiscard]] AlertPresenter *alertPresenter() const { return m_alertPresenter; }
    void setAlertPresenter(AlertPresenter *presenter) { m_alertPresenter = presenter; }
    // The camera and microphone authorisation; the system's unless another is set. Not owned.
    [[nodiscard]] MediaPermissions &mediaPermissions() const;
    void setMediaPermissions(MediaPermissions *permissions) { m_mediaPermissions = permissions; }

    // ---- launch operation ------------------------------------------------------------------------------------------
    // Opens a live for a list entry or a typed live id through the window opener; without one it is only logged.
    void launchLiveWithLive(const VLMLiveListCellModel &entry, QWidget *controller);
    void launchLiveWithID(const QString &liveId, const QString &title, QWidget *controller);

    // ---- CDN signing ---------------------------------------------------------------------------------------------
    // The signed URL of a CDN path; the empty text while no CDN data is held.
    [[nodiscard]] QString getCDNURLWithURL(const QString &path);

    // ---- alerts --------------------------------------------------------------------------------------------------
    // A warning alert "提示" with the text and the one button "确定", application-modal, shown by the alert
    // presenter. It returns at once (no nested event loop, so it is safe from network and room callbacks);
    // `answered` runs once "确定" is pressed (at once when no presenter is set).
    static void showAlertWithContent(const QString &content, std::function<void()> answered = {});
    // The same alert as a sheet on the window, returning at once; nothing is shown without a window (`answered`
    // then runs at once).
    static void showAlertWithContent(const QString &content, QObject *window, std::function<void()> answered = {});
    // The alert's description.
    [[nodiscard]] static AlertSheet alertWithContent(const QString &content);

    // ---- camera and microphone permission ---------------------------------------------------------------------------
    // The answer always arrives on the main thread: at once when the status is known, later when the user is asked.
    using PermissionCallback = std::function<void(bool granted)>;
    // Camera first; the microphone only when the camera may be used.
    void checkPermissionWith(PermissionCallback callback);
    void checkCameraPermissionWith(PermissionCallback callback);
    void checkMicrophonePermissionWith(PermissionCallback callback);

    // ---- roles ---------------------------------------------------------------------------------------------------
    [[nodiscard]] bool checkUserIsHostWithID(const QString &id) const;
    [[nodiscard]] bool checkUserIsCompereWithID(const QString &id) const;
    [[nodiscard]] bool isSpeakerWithModel(const VLMOnlineUserModel &member) const;
    // An administrator of the open console's online list is on stage.
    [[nodiscard]] bool adminIsHavemic() const;

    // ---- meeting-number detail ("webinarLiveDetail" user default) -------------------------------------------------
    // Stores the detail as JSON text; none removes it.
    void setWebinarLiveDetailWith(const std::optional<QJsonObject> &detail);
    // The stored detail; none when nothing or no JSON object is stored.
    [[nodiscard]] std::optional<QJsonObject> getWebinarLiveDetail() const;

    // ---- helpers used by screens ---------------------------------------------------------------------------------
    // The JSON object the text holds; none for a null text or text that is not a JSON object.
    [[nodiscard]] static std::optional<QJsonObject> josnStringToDictionary(const QString &text);
    [[nodiscard]] static std::optional<QJsonObject> josnStringToDictionary(const QJsonObject &dictionary);
    // The size the text takes in the font, wrapped at word boundaries within the maximum size; zero for no text.
    [[nodiscard]] static QSizeF sizeWithText(const QString &text, const QFont &font, const QSizeF &maxSize);

private:
    PZSingleton();
    void reloadCdnModel();
    void checkDevicePermission(MediaPermissions::Device device, PermissionCallback callback);
    void migrateLegacyToken(const QString &key);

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
    CredentialStore *m_credentials = nullptr;
    bool m_cdnReloaded = false;
    QPointer<QObject> m_mainWindowC;
    QPointer<QObject> m_mainVideoViewVC;
    QPointer<QObject> m_liveHistoryWindowVC;
    QPointer<QObject> m_liveHistoryVC;
    QPointer<QObject> m_liveAnswerWindowVC;
    QPointer<QObject> m_liveAnswerVC;
    QPointer<QObject> m_answerDetailVC;
    QPointer<QObject> m_liveListTwoWindowVC;
    AppWindows *m_appWindows = nullptr;
    AlertPresenter *m_alertPresenter = nullptr;
    MediaPermissions *m_mediaPermissions = nullptr;
};
