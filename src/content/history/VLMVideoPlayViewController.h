// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The recording viewer's player pane: plays the recording's videos one after another as one time line. A second
// after the pane is made, the first video starts; a 1 s progress timer then tells the slide pager the time line's
// second, and when a video has played to its end the next one starts (the last one stays at its end). The pane
// reaches the pager and the chooser through the open viewer (the session's liveHistoryVC). The player's own controls
// pause, seek within the current video (the pager follows at once), set the volume and show the video full screen.

#include "core/models/VLMRecordingModels.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class MediaPlayback;
class QTimer;

class VLMLiveHistoryViewController;

class VLMVideoPlayViewController : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStartDelayMs = 1000;
    static constexpr int kProgressIntervalMs = 1000;

    explicit VLMVideoPlayViewController(QWidget *parent = nullptr);
    // The viewer the pane is part of; the viewer gives itself when it makes the pane.
    void setViewer(VLMLiveHistoryViewController *viewer);
    ~VLMVideoPlayViewController() override;

    // The videos in playing order, before the pane starts.
    void setVideoArr(const QList<VLMVideo2DModel> &videos) { m_videoArr = videos; }
    [[nodiscard]] const QList<VLMVideo2DModel> &videoArr() const { return m_videoArr; }

    [[nodiscard]] qsizetype currentIndex() const { return m_currentIndex; }
    [[nodiscard]] MediaPlayback *player() const { return m_player; }
    [[nodiscard]] bool hasTimer() const { return m_timer != nullptr; }

    // The delayed start: the first video (the one at currentIndex) plays.
    void hahha();
    void createTimer();
    void removeTimer();
    // The progress timer's tick: the pager follows the time line.
    void videoProgressChange();
    // Plays the video at currentIndex from its start and marks it in the chooser.
    void replaceVideo();
    // The user picked video `index` in the chooser.
    void replaceVideoWithIndex(qsizetype index);
    // Moves within the current video.
    void videoSeekTo(double seconds);
    // Moves to a second of the time line, into whichever video holds it; past the end the player stays paused.
    void videoGoToTime(double seconds);
    // The time line's second now.
    [[nodiscard]] double recordingTime() const;

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void videoEnded();
    // The user moved the player's position slider within the current video.
    void videoSeekedByUser(double seconds);

    QList<VLMVideo2DModel> m_videoArr;
    qsizetype m_currentIndex = 0;
    MediaPlayback *m_player = nullptr;
    QTimer *m_timer = nullptr;
    bool m_started = false;
    QPointer<VLMLiveHistoryViewController> m_viewer;
};
