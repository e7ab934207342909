// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The recording window and its viewer. The launch operation makes the window with the recorded live's detail,
// stores it as the session's liveHistoryWindowVC, shows it and asks the viewer to load the recording; the viewer
// registers itself as the session's liveHistoryVC when it is made. The viewer shows four panes: the player, the
// slide pager (only with a slide timeline), the video strip and the side panel; the layout button swaps player and
// pager between the big and the small pane. Closing stops the player's and the comment thread's timers, clears the
// live's fields (only while the viewer is the session's open one) and closes the window. The window is handed the
// signed-in session and the context that holds the recorded live (the standing one between lives, which the opener
// hands and which outlives every window); the panes are given both.

#include "core/models/ReplyModels.h"
#include "core/models/VLMRecordingModels.h"

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>

class LiveContext;
class UserSession;
class VLMSelectVideoViewController;
class VLMTileLineViewController;
class VLMVideoPlayViewController;
class VLMVideoRightViewController;
struct AlertSheet;

class VLMLiveHistoryViewController : public QWidget {
    Q_OBJECT
public:
    // The panes and where they sit, as fractions of the viewer (the strip's height and the bottom gap are points).
    enum class Pane { Pager, Player, Side, Chooser };
    static constexpr int kChooserHeight = 50;
    [[nodiscard]] static QRect paneRect(Pane pane, int layout, bool hasTimeline, const QSize &size);

    VLMLiveHistoryViewController(UserSession &session, LiveContext &live, QWidget *parent = nullptr);

    void setLiveDetail(const LiveDetailModel &detail) { m_detail = detail; }
    [[nodiscard]] const LiveDetailModel &liveDetail() const { return m_detail; }

    // Loads the recording's videos and timeline and builds the panes; once, after the window is shown.
    void loadVideoAndTimeline();
    // A sheet "提示" with the text and "确定", which closes the viewer.
    void closeWindowWithMsg(const QString &text);
    // Swaps player and pager between the big and the small pane (1 ↔ 2).
    void upDataLayout();

    void closeLive();
    void closeLiveWith(std::function<void()> completion);

    [[nodiscard]] VLMVideoPlayViewController *videoPlayVC() const { return m_videoPlayVC; }
    [[nodiscard]] VLMTileLineViewController *pptVC() const { return m_pptVC; }
    [[nodiscard]] VLMSelectVideoViewController *selectVC() const { return m_selectVC; }
    [[nodiscard]] VLMVideoRightViewController *chatVC() const { return m_chatVC; }
    [[nodiscard]] const QList<VLMVideo2DModel> &videoArr() const { return m_videoArr; }
    [[nodiscard]] const std::optional<QList<VLMTimeLineModel>> &timeLineArr() const { return m_timeLineArr; }
    [[nodiscard]] int currentLayout() const { return m_currentLayout; }
    [[nodiscard]] bool isLoading() const { return m_loading; }

    // Shows a sheet through the session's alert presenter (a real sheet without one), window-modal on this window.
    void presentSheet(const AlertSheet &sheet, std::function<void(int button)> answered);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void initUI();
    void layoutPanes();

    UserSession &m_session;
    LiveContext &m_live;
    LiveDetailModel m_detail;
    QList<VLMVideo2DModel> m_videoArr;
    std::optional<QList<VLMTimeLineModel>> m_timeLineArr;
    VLMVideoPlayViewController *m_videoPlayVC = nullptr;
    VLMTileLineViewController *m_pptVC = nullptr;
    VLMSelectVideoViewController *m_selectVC = nullptr;
    VLMVideoRightViewController *m_chatVC = nullptr;
    int m_currentLayout = 1;
    bool m_loading = false;
    bool m_closed = false;
};

class VLMLiveHistoryWindowController : public QWidget {
    Q_OBJECT
public:
    VLMLiveHistoryWindowController(UserSession &session, LiveContext &live, QWidget *parent = nullptr);

    // The recorded live's detail, once, before the window is shown.
    void setLiveDetail(const LiveDetailModel &detail);
    [[nodiscard]] VLMLiveHistoryViewController *contentViewController() const { return m_viewer; }

    // Closes the window without asking (the viewer's own close).
    void closeFromProgram();

protected:
    // The close button asks "您确定要退出录播?" first.
    void closeEvent(QCloseEvent *event) override;

private:
    VLMLiveHistoryViewController *m_viewer = nullptr;
    bool m_closingFromProgram = false;
};
