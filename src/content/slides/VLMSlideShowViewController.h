// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The slide show: the pane over the video wall while the room layout is slides. The console makes it when the
// layout becomes slides, places it and drops it when the layout leaves slides. It shows its session
// (SlideShowSession: the deck, the page, the room's records, the presenter's rules and the page video's state) and
// hands it what the user does. The presenter gets the deck's thumbnails, the arrow keys, the pen toolbar and the
// video controls; every other member's pane shows what the received records describe.

#include "console/ConsoleSlideShow.h"
#include "content/slides/SlideShowSession.h"
#include "content/slides/VLMPDFImageView.h"
#include "content/slides/VLMRightMenuView.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class LiveContext;
class OverlaySpinner;
class QLabel;
class QListWidget;
class QMenu;
class QSlider;
class QToolButton;
class UserSession;
class VLMSocketManage;
namespace pagevideo {
class PageVideoPlayer;
}

class VLMSlideShowViewController : public QWidget,
                                   public ConsoleSlideShow,
                                   public VLMPDFImageViewDelegate,
                                   public VLMRightMenuViewDelegate,
                                   private SlideShowSessionView {
    Q_OBJECT
public:
    explicit VLMSlideShowViewController(QWidget *parent = nullptr);
    ~VLMSlideShowViewController() override;

    // A pane inside `console` for its live and the signed-in user, in the room of `hub`: the console's slide show
    // maker. The pane goes full screen over `console`.
    [[nodiscard]] static ConsoleSlideShow *makeForConsole(QWidget *console, VLMSocketManage &hub, LiveContext &live,
                                                          UserSession &user);

    [[nodiscard]] SlideShowSession &session() { return *m_session; }
    [[nodiscard]] const SlideShowSession &session() const { return *m_session; }

    // The presenter's user id, after every layout change to 1.
    void setCurrentSpeakID(const QString &speakID) override { m_session->setCurrentSpeakID(speakID); }
    [[nodiscard]] bool isPresenter() const { return m_session->isPresenter(); }

    // Closes a playing slide video, empties the pages and the page image and stops the deck refresh.
    void stop() override;
    [[nodiscard]] QWidget *slideShowView() override { return this; }

    // ---- presenter ----
    void selectPPTWithIndexPaths(int index) { m_session->selectPPTWithIndexPaths(index); }
    void closePPT() { m_session->closePPT(); }
    void actionWithType(int type, const QColor &value) override;
    void finishDrawWithLines(const QJsonArray &lines) override { m_session->finishDrawWithLines(lines); }
    void videoPlayBtnClick() { m_session->videoPlayBtnClick(); }
    void closeBtnClick() { m_session->closeBtnClick(); }

    // ---- state ----
    [[nodiscard]] const QList<VLMSlideShowSlideModel> &dataAry() const { return m_session->dataAry(); }
    [[nodiscard]] int currentIndex() const { return m_session->currentIndex(); }
    [[nodiscard]] QString shownImageUrl() const { return m_session->shownImageUrl(); }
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
    // Elapsed time as the label shows it.
    [[nodiscard]] static QString elapsedText(int seconds);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // ---- SlideShowSessionView ----
    void presenterChanged(bool presenter) override;
    void deckChanged() override;
    void selectThumbnail(int index) override;
    void showCounter(const QString &text) override;
    void showElapsed(int seconds) override;
    void showPlayButton(bool shown) override;
    void setPen(bool on) override;
    void showPenTools(bool shown) override;
    void showStrokes(const QJsonArray &lines) override { m_pdfImageView->setLines(lines); }
    void clearStrokes() override { m_pdfImageView->removeAllLine(); }
    void showPageImage(const QString &url) override;
    [[nodiscard]] bool pageImageShown(const QString &url) const override;
    void preloadPageImage(const QString &url) override;
    void clearPageImage() override;
    void openVideo() override;
    void setVideoSource(const QString &url) override;
    void setVideoPosition(qint64 ms) override;
    void playVideo() override;
    void pauseVideo() override;
    void closeVideo() override;
    [[nodiscard]] bool videoPlaying() const override;
    [[nodiscard]] qint64 videoPosition() const override;
    void chooseVideo(int count) override;

    void loadThumbnail(int row);
    void placeInfoLabels();
    void updatePlaceholder();
    void showPlayPauseState(bool playing);
    void showPlayerPosition(qint64 ms);
    void toggleFullScreen();
    void layoutPageView();
    void layoutPlayerView();

    std::unique_ptr<SlideShowSession> m_session;
    // The console the page view fills when it goes full screen (none: it does not).
    QPointer<QWidget> m_fullScreenHost;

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
    int m_stripOffset = -120;
};
