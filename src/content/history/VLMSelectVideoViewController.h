// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The recording viewer's strip under the big pane: one numbered square per video (teal for the video in the
// player), the layout button (only with a slide timeline) and the share, tip and like buttons. Picking a video
// plays it from its start; the player tells the strip which video plays. Share and tip are for the viewer's live
// (`live`, which outlives the strip); the tip panel is the session's user's.

#include "core/models/ReplyModels.h"
#include "core/models/VLMRecordingModels.h"
#include "interaction/gifts/VLMGiftViews.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class LiveContext;
class QLabel;
class QListWidget;
class QPushButton;
class UserSession;

class VLMLiveHistoryViewController;

class VLMSelectVideoViewController : public QWidget {
    Q_OBJECT
public:
    static constexpr int kItemSize = 50;

    VLMSelectVideoViewController(UserSession &session, const LiveContext &live, QWidget *parent = nullptr);
    // The viewer the pane is part of; the viewer gives itself when it makes the pane.
    void setViewer(VLMLiveHistoryViewController *viewer);
    ~VLMSelectVideoViewController() override;

    // Before the strip is shown.
    void setVideoArr(const QList<VLMVideo2DModel> &videos);
    void setTimeLineArr(const std::optional<QList<VLMTimeLineModel>> &pages);
    [[nodiscard]] const QList<VLMVideo2DModel> &videoArr() const { return m_videoArr; }

    // The player started video k: mark it and scroll it into view (the player is not touched).
    void selectItemWithIndex(qsizetype index);
    // The user picked video k: mark it and play it from its start.
    void pickItem(qsizetype index);

    void updateLayoutBtnClick();
    void shareBtnClick();
    void dashangBtnClick();
    void dianzanBtnClick() { }

    [[nodiscard]] QListWidget *collectionView() const { return m_collectionView; }
    [[nodiscard]] QPushButton *updataLayoutBtn() const { return m_updataLayoutBtn; }
    [[nodiscard]] QPushButton *shareBtn() const { return m_shareBtn; }
    [[nodiscard]] QPushButton *dashangBtn() const { return m_dashangBtn; }
    [[nodiscard]] VLMDaShangViewController *dsvc() const { return m_dsvc; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void markSelected(qsizetype index);
    void reloadItems();

    UserSession &m_session;
    const LiveContext &m_live;
    QList<VLMVideo2DModel> m_videoArr;
    std::optional<QList<VLMTimeLineModel>> m_timeLineArr;
    QLabel *m_titleLabel = nullptr;
    QListWidget *m_collectionView = nullptr;
    QPushButton *m_updataLayoutBtn = nullptr;
    QPushButton *m_shareBtn = nullptr;
    QPushButton *m_dashangBtn = nullptr;
    QPushButton *m_dianzanBtn = nullptr;
    QPointer<VLMDaShangViewController> m_dsvc;
    QPointer<VLMLiveHistoryViewController> m_viewer;
};
