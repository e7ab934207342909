// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The process-wide entry to the session state. It holds no session data of its own: the user, the tokens and the
// CDN data are the signed-in session's (UserSession, made by the composition root and put in place here), the open
// live's detail and roles are that live's context (LiveContext, owned by the live console while it runs), and the
// windows of the open live are pointers typed as what their users need. Its members forward to them, for the
// screens that are not handed the session. Used on the main thread only (getInstance may be called from any
// thread).

#include "core/models/ReplyModels.h"
#include "core/models/VLMLiveListCellModel.h"
#include "core/session/AlertPresenter.h"
#include "core/session/LiveConsole.h"
#include "core/session/LiveContext.h"
#include "core/session/UserSession.h"
#include "core/session/WindowRef.h"
#include "platform/MediaPermissions.h"

#include <QColor>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QVariantMap>

#include <cstddef>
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

    // ---- the signed-in session and the open live ---------------------------------------------------------------
    // The session put in place by the composition root; until one is, a session of its own (made on first use).
    [[nodiscard]] UserSession &session() const;
    // Puts the session in place (not owned); none goes back to the own one.
    void setSession(UserSession *session);
    // The context of the open live: the one a running console put in place, else the standing one (used by the
    // quiz window and the recording viewer, and between lives).
    [[nodiscard]] LiveContext &live() const { return *m_live; }
    // A console starts running its live: its context takes over what was held for the live so far (the id the
    // launcher set) and is the open live's from now on.
    void openLive(LiveContext *context);
    // The console is done with its live: when its context is still the open live's, the standing one takes its
    // state back. Nothing when another live was opened meanwhile.
    void closeLive(LiveContext *context);

    // ---- tokens (forwards to the session) ------------------------------------------------------------------------
    void loadStoredTokens(std::function<void()> done) { session().loadStoredTokens(std::move(done)); }
    [[nodiscard]] QString getAccesstoken() const { return session().getAccesstoken(); }
    [[nodiscard]] QString getRefreshtoken() const { return session().getRefreshtoken(); }
    void setAccesstoken(const QString &token) { session().setAccesstoken(token); }
    void setRefreshtoken(const QString &token) { session().setRefreshtoken(token); }
    [[nodiscard]] CredentialStore &credentialStore() { return session().credentialStore(); }

    // ---- session fields (forwards to the session) ----------------------------------------------------------------
    [[nodiscard]] const std::optional<UserModel> &usermodel() const { return session().usermodel(); }
    void setUsermodel(std::optional<UserModel> user) { session().setUsermodel(std::move(user)); }
    [[nodiscard]] const std::optional<CDNModel> &cdnModel() const { return session().cdnModel(); }
    void setCdnModel(std::optional<CDNModel> cdn) { session().setCdnModel(std::move(cdn)); }
    [[nodiscard]] float serverClientDifftime() const { return session().serverClientDifftime(); }
    void setServerClientDifftime(float seconds) { session().setServerClientDifftime(seconds); }
    [[nodiscard]] bool isInitLiveSDK() const { return session().isInitLiveSDK(); }
    void setIsInitLiveSDK(bool on) { session().setIsInitLiveSDK(on); }
    QVariantMap &videoConfig() { return session().videoConfig(); }
    void setVideoConfig(const QVariantMap &config) { session().setVideoConfig(config); }
    [[nodiscard]] double screen_height() const { return session().screen_height(); }
    void setScreen_height(double height) { session().setScreen_height(height); }
    [[nodiscard]] QString launchToLiveID() const { return session().launchToLiveID(); }
    void setLaunchToLiveID(const QString &id) { session().setLaunchToLiveID(id); }

    // ---- the open live (forwards to its context) -----------------------------------------------------------------
    [[nodiscard]] const std::optional<LiveDetailModel> &liveInfo() const { return live().liveInfo(); }
    // Stores the detail, then works out whether the signed-in user is a compere of it.
    void setLiveInfo(std::optional<LiveDetailModel> detail);
    [[nodiscard]] QString avSig() const { return live().avSig(); }
    void setAvSig(const QString &sig) { live().setAvSig(sig); }
    [[nodiscard]] QString privMapEncrypt() const { return live().privMapEncrypt(); }
    void setPrivMapEncrypt(const QString &value) { live().setPrivMapEncrypt(value); }
    [[nodiscard]] bool selfIsHost() const { return live().selfIsHost(); }
    void setSelfIsHost(bool on) { live().setSelfIsHost(on); }
    [[nodiscard]] bool isCompere() const { return live().isCompere(); }
    void setIsCompere(bool on) { live().setIsCompere(on); }
    [[nodiscard]] bool isSpeaker() const { return live().isSpeaker(); }
    void setIsSpeaker(bool on) { live().setIsSpeaker(on); }
    [[nodiscard]] QString currentLiveID() const { return live().currentLiveID(); }
    void setCurrentLiveID(const QString &id) { live().setCurrentLiveID(id); }

    // ---- windows of the open live --------------------------------------------------------------------------------
    // Owned by their openers; the session only points at them, and a pointer reads as none once its window is gone.
    // A setter takes the window in its own class (a widget; the console as a LiveConsole), or nullptr.
    [[nodiscard]] QWidget *mainWindowC() const { return m_mainWindowC.get(); }
    // The windows as objects (…Object), for the layers that know no widgets.
    [[nodiscard]] QObject *mainWindowObject() const { return m_mainWindowC.object(); }
    template <class W> void setMainWindowC(W *window) { m_mainWindowC.set(window); }
    void setMainWindowC(std::nullptr_t) { m_mainWindowC.reset(); }
    [[nodiscard]] LiveConsole *mainVideoViewVC() const { return m_mainVideoViewVC.get(); }
    template <class C> void setMainVideoViewVC(C *console) { m_mainVideoViewVC.set(console); }
    void setMainVideoViewVC(std::nullptr_t) { m_mainVideoViewVC.reset(); }
    [[nodiscard]] QWidget *liveHistoryWindowVC() const { return m_liveHistoryWindowVC.get(); }
    [[nodiscard]] QObject *liveHistoryWindowObject() const { return m_liveHistoryWindowVC.object(); }
    template <class W> void setLiveHistoryWindowVC(W *window) { m_liveHistoryWindowVC.set(window); }
    void setLiveHistoryWindowVC(std::nullptr_t) { m_liveHistoryWindowVC.reset(); }
    [[nodiscard]] QWidget *liveHistoryVC() const { return m_liveHistoryVC.get(); }
    template <class W> void setLiveHistoryVC(W *viewer) { m_liveHistoryVC.set(viewer); }
    void setLiveHistoryVC(std::nullptr_t) { m_liveHistoryVC.reset(); }
    [[nodiscard]] QWidget *liveAnswerWindowVC() const { return m_liveAnswerWindowVC.get(); }
    [[nodiscard]] QObject *liveAnswerWindowObject() const { return m_liveAnswerWindowVC.object(); }
    template <class W> void setLiveAnswerWindowVC(W *window) { m_liveAnswerWindowVC.set(window); }
    void setLiveAnswerWindowVC(std::nullptr_t) { m_liveAnswerWindowVC.reset(); }
    [[nodiscard]] QWidget *liveAnswerVC() const { return m_liveAnswerVC.get(); }
    template <class W> void setLiveAnswerVC(W *quiz) { m_liveAnswerVC.set(quiz); }
    void setLiveAnswerVC(std::nullptr_t) { m_liveAnswerVC.reset(); }
    [[nodiscard]] QWidget *answerDetailVC() const { return m_answerDetailVC.get(); }
    template <class W> void setAnswerDetailVC(W *screen) { m_answerDetailVC.set(screen); }
    void setAnswerDetailVC(std::nullptr_t) { m_answerDetailVC.reset(); }
    [[nodiscard]] QWidget *liveListTwoWindowVC() const { return m_liveListTwoWindowVC.get(); }
    template <class W> void setLiveListTwoWindowVC(W *window) { m_liveListTwoWindowVC.set(window); }
    void setLiveListTwoWindowVC(std::nullptr_t) { m_liveListTwoWindowVC.reset(); }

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
    [[nodiscard]] QString getCDNURLWithURL(const QString &path) { return session().getCDNURLWithURL(path); }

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
    [[nodiscard]] bool checkUserIsHostWithID(const QString &id) const { return live().checkUserIsHostWithID(id); }
    [[nodiscard]] bool checkUserIsCompereWithID(const QString &id) const { return live().checkUserIsCompereWithID(id); }
    [[nodiscard]] bool isSpeakerWithModel(const VLMOnlineUserModel &member) const
    {
        return live().isSpeakerWithModel(member);
    }
    // An administrator of the open console's online list is on stage.
    [[nodiscard]] bool adminIsHavemic() const;

    // ---- meeting-number detail ("webinarLiveDetail" user default) -------------------------------------------------
    // Stores the detail as JSON text; none removes it.
    void setWebinarLiveDetailWith(const std::optional<QJsonObject> &detail)
    {
        session().setWebinarLiveDetailWith(detail);
    }
    // The stored detail; none when nothing or no JSON object is stored.
    [[nodiscard]] std::optional<QJsonObject> getWebinarLiveDetail() const { return session().getWebinarLiveDetail(); }

    // ---- helpers used by screens ---------------------------------------------------------------------------------
    // The JSON object the text holds; none for a null text or text that is not a JSON object.
    [[nodiscard]] static std::optional<QJsonObject> josnStringToDictionary(const QString &text);
    [[nodiscard]] static std::optional<QJsonObject> josnStringToDictionary(const QJsonObject &dictionary);
    // The size the text takes in the font, wrapped at word boundaries within the maximum size; zero for no text.
    [[nodiscard]] static QSizeF sizeWithText(const QString &text, const QFont &font, const QSizeF &maxSize);

private:
    PZSingleton();
    void checkDevicePermission(MediaPermissions::Device device, PermissionCallback callback);

    UserSession *m_session = nullptr;
    mutable UserSession *m_ownSession = nullptr;
    LiveContext m_standingLive;
    LiveContext *m_live = &m_standingLive;
    WindowRef<QWidget> m_mainWindowC;
    WindowRef<LiveConsole> m_mainVideoViewVC;
    WindowRef<QWidget> m_liveHistoryWindowVC;
    WindowRef<QWidget> m_liveHistoryVC;
    WindowRef<QWidget> m_liveAnswerWindowVC;
    WindowRef<QWidget> m_liveAnswerVC;
    WindowRef<QWidget> m_answerDetailVC;
    WindowRef<QWidget> m_liveListTwoWindowVC;
    AppWindows *m_appWindows = nullptr;
    AlertPresenter *m_alertPresenter = nullptr;
    MediaPermissions *m_mediaPermissions = nullptr;
};
