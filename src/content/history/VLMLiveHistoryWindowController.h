// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The recording window and its viewer. The launch operation makes the window with the recorded live's detail,
// stores it as the session's liveHistoryWindowVC and shows it; the viewer registers itself as the session's
// liveHistoryVC when it is made, so the opener finds it right after. Closing the viewer clears the session's live
// fields (only while they point at this recording) and closes the window, which frees the one-window rule.
// The player, the timeline and the side panel's contents come with the viewer's own work.

#include "core/models/ReplyModels.h"

#include <QWidget>

#include <functional>

class VLMVideoRightViewController;

class VLMLiveHistoryViewController : public QWidget {
    Q_OBJECT
public:
    explicit VLMLiveHistoryViewController(QWidget *parent = nullptr);

    void setLiveDetail(const LiveDetailModel &detail) { m_detail = detail; }
    [[nodiscard]] const LiveDetailModel &liveDetail() const { return m_detail; }

    // Loads the recording's videos and timeline and builds the panes.
    void loadVideoAndTimeline();

    void closeLive();
    void closeLiveWith(std::function<void()> completion);

    [[nodiscard]] VLMVideoRightViewController *rightVC() const { return m_right; }

private:
    LiveDetailModel m_detail;
    VLMVideoRightViewController *m_right = nullptr;
};

class VLMLiveHistoryWindowController : public QWidget {
    Q_OBJECT
public:
    explicit VLMLiveHistoryWindowController(QWidget *parent = nullptr);

    // The recorded live's detail, once, before the window is shown.
    void setLiveDetail(const LiveDetailModel &detail);
    [[nodiscard]] VLMLiveHistoryViewController *contentViewController() const { return m_viewer; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    VLMLiveHistoryViewController *m_viewer = nullptr;
};
