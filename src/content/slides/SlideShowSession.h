// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The slide show's session, free of widgets: the deck and the page shown, the sync with the room, the presenter's
// rules and the page video's state. The member whose user id is the room's current speak id presents: the presenter
// loads the deck (again every 20 s), turns pages, draws and plays the page's videos, and every page change, video
// state and stroke is pushed to the room as a page state record (SlideSync). Every other member's session applies
// the records received. The presenter's own last page is restored from the room once each time the local user
// becomes the presenter; a room without a page starts at the deck's first page.
//
// The session tells its view (SlideShowSessionView) what to show; the view forwards what the user does. The page
// images and the video player are the view's: it reports how a page image load ended and what the player does.
// Page images and videos are taken only from https, or plain http from this machine. Everything runs on the main
// thread.

#include "content/slides/SlideSync.h"
#include "content/slides/VLMSlideShowSlideModel.h"
#include "signalling/hub/VLMRoomRequests.h"
#include "signalling/receivers/VLMRoomReceivers.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>

class LiveContext;
class NQBaseDataEngine;
class UserSession;

// What the session needs from the widget that shows it.
class SlideShowSessionView {
public:
    virtual ~SlideShowSessionView();

    // The local user became or stopped being the presenter: the presenter's controls and the strip show or hide.
    virtual void presenterChanged(bool presenter) = 0;
    // The deck or the page in it changed: the strip shows the session's deck with its current page.
    virtual void deckChanged() = 0;
    // The strip marks the page at `index` (a page turn that did not come from the strip).
    virtual void selectThumbnail(int index) = 0;
    virtual void showCounter(const QString &text) = 0;
    virtual void showElapsed(int seconds) = 0;
    virtual void showPlayButton(bool shown) = 0;

    // The pen is on (the presenter draws) or off (the pen toolbar closes too).
    virtual void setPen(bool on) = 0;
    // The presenter's pen toolbar shows (over a closed video) or hides (under an opened one).
    virtual void showPenTools(bool shown) = 0;
    virtual void showStrokes(const QJsonArray &lines) = 0;
    virtual void clearStrokes() = 0;

    // Shows the page image (from the cache, or loaded: the view then reports pageImageLoaded or pageImageFailed).
    virtual void showPageImage(const QString &url) = 0;
    // The image of `url` is shown and in the cache.
    [[nodiscard]] virtual bool pageImageShown(const QString &url) const = 0;
    virtual void preloadPageImage(const QString &url) = 0;
    virtual void clearPageImage() = 0;

    // The page video: its player is shown (made when there is none), given an address, moved, played, paused or
    // dropped.
    virtual void openVideo() = 0;
    virtual void setVideoSource(const QString &url) = 0;
    virtual void setVideoPosition(qint64 ms) = 0;
    virtual void playVideo() = 0;
    virtual void pauseVideo() = 0;
    virtual void closeVideo() = 0;
    [[nodiscard]] virtual bool videoPlaying() const = 0;
    [[nodiscard]] virtual qint64 videoPosition() const = 0;
    // The presenter picks one of the page's `count` videos (SlideShowSession::selectVideo).
    virtual void chooseVideo(int count) = 0;
};

class SlideShowSession : public QObject, public VLMSlideShowReceiver {
    Q_OBJECT
public:
    explicit SlideShowSession(SlideShowSessionView &view, QObject *parent = nullptr);
    ~SlideShowSession() override;

    // The room the page states go to (none: nothing is sent).
    void setRoom(VLMRoomRequests *room) { m_room = room ? room : &VLMRoomRequests::none(); }
    // The live whose room and deck are shown, and the signed-in user (who presents, and the CDN signing); both
    // outlive the session. Without them nothing is signed and nobody presents.
    void setLive(const LiveContext *live) { m_live = live; }
    void setUserSession(UserSession *user) { m_user = user; }

    // The presenter's user id, after every layout change to slides: asks the room for its last page.
    void setCurrentSpeakID(const QString &speakID);
    [[nodiscard]] QString currentSpeakID() const { return m_currentSpeakID; }
    [[nodiscard]] bool isPresenter() const;

    // Closes a playing video, empties the deck and the page and stops the timers.
    void stop();

    // ---- the room's records ----
    // A received page state (`media_sync_data`).
    void updataViewWithCurrentSocketData(const QJsonObject &pageState) override;
    // The presenter's own last page state, restored once each time the local user becomes the presenter.
    void updataViewWithLastSockerData(const QJsonObject &pageState) override;
    // The room has no page yet: the presenter starts at the deck's first page.
    void roomHasNoSlidePage() override;

    // ---- presenter ----
    void getSlideList();
    void selectPPTWithIndexPaths(int index);
    // The arrow keys: the page before (-1) or after (1) the current one.
    void turnBy(int step);
    // Ends the presentation: the strokes are cleared and the room goes back to the video wall.
    void closePPT();
    // The pen toolbar: the pen taken up, put down (its strokes cleared), the strokes cleared.
    void startPen();
    void endPen();
    void clearStrokes();
    // The presenter finished a stroke: the page's strokes.
    void finishDrawWithLines(const QJsonArray &lines);
    // The play button: the page's one video plays, or the presenter picks one of them.
    void videoPlayBtnClick();
    // A pick among the page's videos (0-based).
    void selectVideo(int index);
    // The video's close button; the presenter's close closes the video for the room too.
    void closeBtnClick();
    // The presenter moved the video to `ms`.
    void seekVideo(qint64 ms);

    // ---- the player's reports ----
    void videoPlayingChanged(bool playing);
    void videoEnded();

    // ---- players of received records ----
    void playVideoWithUrl(const QString &url, const std::optional<double> &seekSecs);
    void videoPause();
    void videoClose();

    // ---- the page image's load ----
    void pageImageLoaded(const QString &url);
    void pageImageFailed(const QString &url);

    // ---- state ----
    [[nodiscard]] QJsonObject pageState() const { return m_pageState; }
    [[nodiscard]] const QList<VLMSlideShowSlideModel> &dataAry() const { return m_dataAry; }
    [[nodiscard]] int currentIndex() const { return m_currentIndex; }
    [[nodiscard]] std::optional<VLMSlideShowSlideModel> selectSlideModel() const { return m_selected; }
    // The page image URL being shown (signed): empty until a page is shown.
    [[nodiscard]] QString shownImageUrl() const { return m_shownUrl; }
    // The page counter: the presenter's "page/pages", a viewer's page name.
    [[nodiscard]] QString counterText() const;
    [[nodiscard]] bool playButtonShown() const;
    [[nodiscard]] bool penOn() const { return m_penOn; }
    [[nodiscard]] bool hasVideo() const { return m_videoOpen; }
    [[nodiscard]] QString currentVideoUrl() const { return m_currentVideoUrl; }
    [[nodiscard]] int pptTime() const { return m_pptTime; }
    [[nodiscard]] bool isRetrying() const { return m_pptTimer.isActive(); }
    [[nodiscard]] int loadPPTCount() const { return m_loadPPTCount; }
    // The signed URL of a CDN path; the empty text for none, or without CDN data.
    [[nodiscard]] QString signedPath(const QString &path) const;
    // Timer intervals (tests shorten them).
    void setRetryIntervalMs(int ms) { m_pptTimer.setInterval(ms); }
    void setDeckRefreshIntervalMs(int ms) { m_getFilesTimer.setInterval(ms); }

private:
    [[nodiscard]] QString roomId() const;
    [[nodiscard]] SlideSync::PageKeys keysOf(const VLMSlideShowSlideModel &page) const;
    [[nodiscard]] QString nextPageUrl(int index) const;
    void push(const QJsonObject &record);
    void deckLoaded(QList<VLMSlideShowSlideModel> deck);
    void startAtFirstPage();
    void updatePageWithLastID();
    void showBigImgeWithIndex(int index);
    void setBigImageViewWithURL(const QString &url, const QString &next);
    void setNormalPPTImageWithUrl(const QString &url);
    void loadPPTImageAgain();
    void applyMediaAndDrawing(const QJsonObject &record);
    void sendRemoveLine();
    void updatePlayButton();
    void updateCounter();
    // Loads the video unless its address breaks the transport rule; false then.
    bool loadVideo(const QString &url, const std::optional<double> &seekSecs);
    void dropPlayer();
    void pushMedia(const QString &status, std::optional<double> seekSecs = std::nullopt);

    SlideShowSessionView &m_view;
    VLMRoomRequests *m_room = &VLMRoomRequests::none();
    const LiveContext *m_live = nullptr;
    UserSession *m_user = nullptr;
    QString m_currentSpeakID;
    QJsonObject m_pageState;

    QList<VLMSlideShowSlideModel> m_dataAry;
    std::optional<VLMSlideShowSlideModel> m_selected;
    int m_currentIndex = -1;
    std::optional<QString> m_lastFileID;
    // The presenter's restore of the room's page is still to come: set when the local user becomes the presenter,
    // cleared by the room's answer, so repeated layout records of one presenter restore once.
    bool m_restorePending = false;
    bool m_penOn = false;
    int m_pptTime = 0;
    int m_loadPPTCount = 1;
    QString m_shownUrl;
    QString m_retryUrl;
    QTimer m_dateTimer;
    QTimer m_getFilesTimer;
    QTimer m_pptTimer;
    std::shared_ptr<NQBaseDataEngine> m_deckRequest;

    bool m_videoOpen = false;
    QString m_currentVideoUrl;
};
