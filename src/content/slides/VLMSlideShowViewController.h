// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The slide show: the pane over the video wall while the room layout is slides. The console makes it when the
// layout becomes slides, places it and drops it when the layout leaves slides. The member whose user id is the
// room's current speak id presents: the presenter gets the deck's thumbnails, the arrow keys, the pen toolbar and
// the video controls, and every page change, video state and stroke is pushed to the room as a page state record.
// Every other member's pane shows what the received records describe. The room hub passes records only from the
// current presenter; here page images and videos are fetched only over https, or plain http from this machine.

#include "console/ConsoleSlideShow.h"
#include "content/slides/SlideSync.h"
#include "content/slides/VLMPDFImageView.h"
#include "content/slides/VLMRightMenuView.h"
#include "content/slides/VLMSlideShowSlideModel.h"
#include "core/models/ReplyModels.h"
#include "signalling/hub/VLMRoomRequests.h"
#include "signalling/receivers/VLMRoomReceivers.h"

#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

class NQBaseDataEngine;
class OverlaySpinner;
class QLabel;
class QListWidget;
class QMenu;
class QSlider;
class QToolButton;
class VLMSocketManage;
namespace pagevideo {
class PageVideoPlayer;
}

class VLMSlideShowViewController : public QWidget,
                                   public ConsoleSlideShow,
                                   public VLMSlideShowReceiver,
                                   public VLMPDFImageViewDelegate,
                                   public VLMRightMenuViewDelegate {
    Q_OBJECT
public:
    explicit VLMSlideShowViewController(QWidget *parent = nullptr);
    ~VLMSlideShowViewController() override;

    // A pane inside `console` for the open live and logged-in user, in the room of `hub`: the console's slide show
    // maker.
    [[nodiscard]] static ConsoleSlideShow *makeForConsole(QWidget *console, VLMSocketManage &hub);

    // The room the pane's page states go to (none: nothing is sent).
    void setRoom(VLMRoomRequests *room) { m_room = room ? room : &VLMRoomRequests::none(); }

    // Set once after creation.
    void setLiveInfo(const LiveDetailModel &detail) { m_liveInfo = detail; }
    void setSelfUserModel(const UserModel &user) { m_selfUser = user; }
    void setLiveID(const QString &liveID) { m_liveID = liveID; }

    // The presenter's user id, after every layout change to 1.
    void setCurrentSpeakID(const QString &speakID) override;
    [[nodiscard]] QString currentSpeakID() const { return m_currentSpeakID; }
    [[nodiscard]] bool isPresenter() const;

    // Closes a playing slide video, empties the pages and the page image and stops the deck refresh.
    void stop() override;
    [[nodiscard]] QWidget *slideShowView() override { return this; }

    // A received page state (`media_sync_data`).
    void updataViewWithCurrentSocketData(const QJsonObject &pageState) override;
    // The presenter's own last page state, restored once each time the local user becomes the presenter.
    void updataViewWithLastSockerData(const QJsonObject &pageState) override;
    // The room has no page yet: the presenter starts at the deck's first page.
    void roomHasNoSlidePage() override;

    [[nodiscard]] QJsonObject pageState() const { return m_pageState; }

    // ---- presenter ----
    void getSlideList();
    void selectPPTWithIndexPaths(int index);
    void closePPT();
    void actionWithType(int type, const QColor &value) override;
    void finishDrawWithLines(const QJsonArray &lines) override;
    void videoPlayBtnClick();
    // A choice of the play button's menu (0-based).
    void selectVideo(int index);
    void closeBtnClick();

    // ---- players of received records ----
    void playVideoWithUrl(const QString &url, const std::optional<double> &seekSecs);
    void videoPause();
    void videoClose();

    // ---- state ----
    [[nodiscard]] const QList<VLMSlideShowSlideModel> &dataAry() const { return m_dataAry; }
    [[nodiscard]] int currentIndex() const { return m_currentIndex; }
    [[nodiscard]] std::optional<VLMSlideShowSlideModel> selectSlideModel() const { return m_selected; }
    [[nodiscard]] VLMPDFImageView *pdfImageView() const { return m_pdfImageView; }
    [[nodiscard]] VLMRightMenuView *rightMenuView() const { return m_rightMenuView; }
    [[nodiscard]] QListWidget *collectionView() const { return m_collectionView; }
    [[nodiscard]] QLabel *fileNameLabel() const { return m_fileNameLabel; }
    [[nodiscard]] QLabel *dateLabel() const { return m_dateLabel; }
    [[nodiscard]] QToolButton *videoPlayBtn() const { return m_videoPlayBtn; }
    [[nodiscard]] QToolButton *videoCloseBtn() const { return m_closeBtn; }
    [[nodiscard]] QToolButton *playPauseBtn() const { return m_playPauseBtn; }
    // The presenter's position slider of the page video (milliseconds).
    [[nodiscard]] QSlider *seekSlider() const { return m_seekSlider; }
    [[nodiscard]] QToolButton *closePPTBtn() const { return m_closePPTBtn; }
    // Shown over the page view until the first page is shown.
    [[nodiscard]] QWidget *placeholder() const { return m_placeholder; }
    [[nodiscard]] QMenu *videoMenu() const { return m_videoMenu; }
    [[nodiscard]] pagevideo::PageVideoPlayer *player() const { return m_player.get(); }
    [[nodiscard]] QString currentVideoUrl() const { return m_currentVideoUrl; }
    // The page image URL being shown (signed), and the retry state of its load.
    [[nodiscard]] QString shownImageUrl() const { return m_shownUrl; }
    [[nodiscard]] bool isRetrying() const { return m_pptTimer.isActive(); }
    [[nodiscard]] int loadPPTCount() const { return m_loadPPTCount; }
    [[nodiscard]] int pptTime() const { return m_pptTime; }
    // Timer intervals (tests shorten them).
    void setRetryIntervalMs(int ms) { m_pptTimer.setInterval(ms); }
    void setDeckRefreshIntervalMs(int ms) { m_getFilesTimer.setInterval(ms); }
    // Elapsed time as the label shows it.
    [[nodiscard]] static QString elapsedText(int seconds);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    VLMRoomRequests *m_room = &VLMRoomRequests::none();
    [[nodiscard]] SlideSync::PageKeys keysOf(const VLMSlideShowSlideModel &page) const;
    [[nodiscard]] QString signedPath(const QString &path) const;
    [[nodiscard]] QString nextPageUrl(int index) const;
    void push(const QJsonObject &record);
    void showBigImgeWithIndex(int index);
    void setBigImageViewWithURL(const QString &url, const QString &next);
    void setNormalPPTImageWithUrl(const QString &url);
    void loadPPTImageAgain();
    void updatePageWithLastID();
    void deckLoaded(QList<VLMSlideShowSlideModel> deck);
    void startAtFirstPage();
    void reloadThumbnails();
    void loadThumbnail(int row);
    void selectThumbnail(int index);
    void updateCounter();
    void placeInfoLabels();
    void updatePlaceholder();
    void applyMediaAndDrawing(const QJsonObject &record);
    void updatePlayButton();
    void sendRemoveLine();
    // Loads the video unless its address breaks the transport rule; false then.
    bool loadVideo(const QString &url, const std::optional<double> &seekSecs);
    void dropPlayer();
    void playerStateChanged(bool playing);
    void showPlayPauseState(bool playing);
    void pushMedia(const QString &status, std::optional<double> seekSecs = std::nullopt);
    void seekBySlider(int ms);
    void showPlayerPosition(qint64 ms);
    void toggleFullScreen();
    void layoutPageView();
    void layoutPlayerView();

    LiveDetailModel m_liveInfo;
    UserModel m_selfUser;
    QString m_liveID;
    QString m_currentSpeakID;
    QJsonObject m_pageState;

    QList<VLMSlideShowSlideModel> m_dataAry;
    std::optional<VLMSlideShowSlideModel> m_selected;
    int m_currentIndex = -1;
    std::optional<QString> m_lastFileID;
    // The presenter's restore of the room's page is still to come: set when the local user becomes the presenter,
    // cleared by the room's answer, so repeated layout records of one presenter restore once.
    bool m_restorePending = false;
    int m_pptTime = 0;
    int m_loadPPTCount = 1;
    QString m_shownUrl;
    QString m_retryUrl;
    QTimer m_dateTimer;
    QTimer m_getFilesTimer;
    QTimer m_pptTimer;
    std::shared_ptr<NQBaseDataEngine> m_deckRequest;

    // Shown full screen it lives in the console, which may delete it first.
    QPointer<VLMPDFImageView> m_pdfImageView;
    VLMRightMenuView *m_rightMenuView = nullptr;
    QListWidget *m_collectionView = nullptr;
    QLabel *m_fileNameLabel = nullptr;
    QLabel *m_dateLabel = nullptr;
    QToolButton *m_closePPTBtn = nullptr;
    QToolButton *m_videoPlayBtn = nullptr;
    QWidget *m_playerView = nullptr;
    QToolButton *m_closeBtn = nullptr;
    QToolButton *m_playPauseBtn = nullptr; // the presenter's control of the page video
    QSlider *m_seekSlider = nullptr;
    QWidget *m_placeholder = nullptr;
    OverlaySpinner *m_placeholderSpinner = nullptr;
    QMenu *m_videoMenu = nullptr;
    std::unique_ptr<pagevideo::PageVideoPlayer> m_player;
    QString m_currentVideoUrl;
    int m_stripOffset = -120;
};
