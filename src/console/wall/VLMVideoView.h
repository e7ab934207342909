// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// One participant's tile on the video wall: the picture of a user's camera or screen share (the cloud client draws
// into contentView), with the camera-off cover, the muted icon, the network icon and the speaking indicator over it.
// A double click makes the tile main or full screen; the right-click menu switches the fill mode and lets a host or
// compere mute the member. Texts from outside (nicknames) are shown as plain text.

#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include "core/models/ReplyModels.h"
#include "core/models/RoomLayout.h"
#include "core/session/LiveContext.h"
#include "core/session/UserSession.h"
#include "signalling/hub/VLMRoomRequests.h"

#include <optional>

class ImageView;
class QLabel;
class QMenu;
class QTimer;
class VLMVideoView;
class VLMVoiceView;

namespace av {
class CloudAvClient;
}

class VLMVideoViewDelegate {
public:
    virtual ~VLMVideoViewDelegate();
    // A double click in the speaker layout asks to make this (small) tile the main one.
    virtual void cellDoubleClickWithVideoView(VLMVideoView *view) { Q_UNUSED(view) }
    // What a double click reads: the wall's room layout and the user's layout status (1 speaker, 2 average).
    [[nodiscard]] virtual RoomLayout wallLayout() const = 0;
    [[nodiscard]] virtual TileLayout wallLayoutStatus() const = 0;
    // The view a full-screen tile covers (the console), and the pass that puts a tile back.
    [[nodiscard]] virtual QWidget *fullScreenHost() const = 0;
    virtual void updateLayout() = 0;
};

class VLMVideoView : public QWidget {
    Q_OBJECT
public:
    // `client` renders the cloud pictures and takes fill modes (not owned; may be null on the older path). The live
    // and the session are the console's and outlive the tile.
    VLMVideoView(bool isSubStream, av::CloudAvClient *client, const LiveContext &live, const UserSession &session,
                 QWidget *parent = nullptr);
    ~VLMVideoView() override;

    enum class DoubleClick { Nothing, LeaveFullScreen, FullScreen, MakeMain };
    // What a double click does, from the tile's and the wall's state.
    [[nodiscard]] static DoubleClick doubleClickAction(bool isFullScreen, RoomLayout wallLayout,
                                                       TileLayout layoutStatus, bool isMain);
    // The right-click menu's item titles.
    [[nodiscard]] static QStringList menuTitles(bool cloudPath, bool hostOrCompere, const QString &memberId,
                                                const QString &ownId);

    void setDelegate(VLMVideoViewDelegate *delegate) { m_delegate = delegate; }
    // The room of the console's live the tile's microphone item asks (none: nothing is sent).
    void setRoom(VLMRoomRequests *room) { m_room = room ? room : &VLMRoomRequests::none(); }
    [[nodiscard]] QString userID() const { return m_userID; }
    void setUserID(const QString &id) { m_userID = id; }
    [[nodiscard]] bool isSubStream() const { return m_isSubStream; }
    [[nodiscard]] int fillMode() const { return m_fillMode; }
    void setFillMode(int mode) { m_fillMode = mode; }
    [[nodiscard]] QString codeID() const { return m_codeID; }
    void setCodeID(const QString &code) { m_codeID = code; }
    [[nodiscard]] bool isMainView() const { return m_isMainView; }
    void setIsMainView(bool main) { m_isMainView = main; }
    [[nodiscard]] bool isFullScreen() const { return m_isFullScreen; }
    void setIsFullScreen(bool on) { m_isFullScreen = on; }
    [[nodiscard]] QWidget *contentView() const { return m_contentView; }
    [[nodiscard]] QWidget *videoRenderView() const { return m_videoRenderView; }
    [[nodiscard]] const std::optional<VLMOnlineUserModel> &onlineUserModel() const { return m_onlineUserModel; }

    // push_live_status device info: "cam_in_use" and "mic_in_use" non-empty when on.
    void updataUserDeviceStatus(const QJsonObject &deviceInfo);
    void updataVideoStatusWith(bool videoOn);
    // The speaking rule: 30 or more shows the indicator and the green border; a quiet report hides them 1 s after
    // the first quiet report of a run.
    void updataVoiceStatusWith(int level);
    void voiceStop();
    void updataNetWith(long quality);

    // Older path: the render view of the member's stream, and the member shown in the name label.
    void setVideoRenderView(QWidget *view);
    void setOnlineUserModel(const std::optional<VLMOnlineUserModel> &member);
    void updateUserNamelabel();
    void setIsShowMute(bool show);
    void setIsShowCamera_close(bool show);

    // The cloud tile's look: black, with a white border of 1.
    void applyCloudTileLook();
    void setFullScreen();
    void changeFillMode();
    void closeMic();

    // State shown (for the console and tests).
    [[nodiscard]] bool isSpeakingShown() const;
    [[nodiscard]] bool isHidePending() const;
    [[nodiscard]] bool isMuteShown() const;
    [[nodiscard]] bool isCameraCoverShown() const;
    [[nodiscard]] QString netImageName() const;
    [[nodiscard]] bool hasNetIcon() const { return m_netImageView != nullptr; }
    [[nodiscard]] bool hasVoiceView() const { return m_voiceView != nullptr; }
    [[nodiscard]] int borderWidth() const { return m_borderWidth; }
    [[nodiscard]] QColor borderColor() const { return m_borderColor; }
    [[nodiscard]] QMenu *menu() const { return m_menu; }
    [[nodiscard]] QString nameText() const;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    VLMRoomRequests *m_room = &VLMRoomRequests::none();
    void menuNeedsUpdate();
    void placeOverlays();
    void setBorder(int width, const QColor &color);
    [[nodiscard]] bool cloudPath() const;
    [[nodiscard]] QString ownUserId() const;

    const LiveContext &m_live;
    const UserSession &m_session;
    av::CloudAvClient *m_client = nullptr;
    VLMVideoViewDelegate *m_delegate = nullptr;
    QString m_userID;
    bool m_isSubStream = false;
    int m_fillMode = 1;
    QString m_codeID;
    bool m_isMainView = false;
    bool m_isFullScreen = false;
    bool m_isShowMute = false;
    bool m_isShowCamera_close = false;
    int m_borderWidth = 0;
    QColor m_borderColor;
    QWidget *m_contentView = nullptr;
    QPointer<QWidget> m_videoRenderView;
    std::optional<VLMOnlineUserModel> m_onlineUserModel;
    QLabel *m_nameLabel = nullptr;
    ImageView *m_muteImageView = nullptr;
    ImageView *m_camera_closeImageView = nullptr;
    ImageView *m_netImageView = nullptr;
    VLMVoiceView *m_voiceView = nullptr;
    QTimer *m_voiceTimer = nullptr;
    QMenu *m_menu = nullptr;
};
