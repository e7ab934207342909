// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The video wall's session, free of widgets: the tiles in their order (key, member, stream code, main and share
// flags), the room layout and the user's layout choice, and what one audio/video path does with them. A path
// (CloudWallSession, LegacyWallSession) is the engine's delegate and listener; it tells the wall's view which tiles
// to make, drop and update, and when to lay them out. The view only shows.
//
// Tiles are kept in insertion order under the user id (camera) or the user id followed by "SubStream" (share) on the
// cloud path, and under the stream code ("<user>_camera", "_screen", "_media") on the older path.
// Everything runs on the main thread.

#include "core/models/ReplyModels.h"
#include "core/models/RoomLayout.h"
#include "core/session/LiveContext.h"
#include "core/session/UserSession.h"
#include "platform/av/CloudAvClient.h"
#include "platform/av/LegacyAvStack.h"
#include "signalling/hub/VLMRoomRequests.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

struct WallTile {
    QString key;
    QString userId;
    // The stream code on the older path; empty for a cloud tile.
    QString codeID;
    bool isSubStream = false;
    bool isMain = false;
    // Older path: the member shown in the tile's name label.
    std::optional<VLMOnlineUserModel> member;

    [[nodiscard]] bool isLegacy() const { return !codeID.isEmpty(); }
};

// What a session needs from the widget that shows its tiles. Tiles are named by their keys; a key the session names
// is always one of its tiles.
class WallSessionView {
public:
    virtual ~WallSessionView();

    virtual void tileAdded(const WallTile &tile) = 0;
    virtual void tileRemoved(const QString &key) = 0;
    // One layout pass over the session's tiles in their order (main flags as the session holds them).
    virtual void layoutTiles() = 0;

    // The surface the engine draws the tile's picture into.
    [[nodiscard]] virtual QWidget *tileContent(const QString &key) const = 0;
    virtual void setTileVoice(const QString &key, int level) = 0;
    virtual void setTileNet(const QString &key, long quality) = 0;
    virtual void setTileVideoOn(const QString &key, bool on) = 0;
    virtual void setTileDeviceInfo(const QString &key, const QJsonObject &deviceInfo) = 0;
    virtual void setTileMute(const QString &key, bool shown) = 0;
    virtual void setTileCameraCover(const QString &key, bool shown) = 0;
    // Older path: the stream's render view goes into the tile; a shown one is taken out and dropped.
    virtual void setTileRenderView(const QString &key, QWidget *renderView) = 0;
    [[nodiscard]] virtual bool tileRenderViewShown(const QString &key) const = 0;
    virtual void dropTileRenderView(const QString &key) = 0;
    // The parent of the older stack's render views.
    [[nodiscard]] virtual QWidget *renderViewParent() = 0;

    // The progress overlay over the wall while the room is being entered.
    virtual void showProgress() = 0;
    virtual void dismissProgress() = 0;
    // The notice over the wall while the connection with the audio/video room is lost and being made again.
    virtual void showMediaConnectionLost(bool lost) { Q_UNUSED(lost) }
    // The window alerts of the older path show on as sheets.
    [[nodiscard]] virtual QObject *sheetWindow() const = 0;
    // The screen-share picker: `chosen` learns the source, or none when sharing is to end.
    virtual void pickScreenSource(std::function<void(const std::optional<av::ScreenCaptureSource> &)> chosen) = 0;
};

// The console's side of the older path: the host's commands switched the local microphone or camera.
class VLMLiveDisplayViewControllerDelegate {
public:
    virtual ~VLMLiveDisplayViewControllerDelegate();
    // The host's mute command turned the local microphone off (older path).
    virtual void closeMicrophone() = 0;
    // The host's command turned the local microphone on again (older path).
    virtual void openMicrophone() { }
    // The host's command turned the local camera off, or on again (older path).
    virtual void closeCamera() { }
    virtual void openCamera() { }
};

class WallSession : public QObject {
    Q_OBJECT
public:
    // The live and the session are the console's and outlive the wall.
    WallSession(WallSessionView &view, LiveContext &live, UserSession &session, QObject *parent = nullptr);
    ~WallSession() override;

    // The tiles, layout, choice and room of another session (the path is known only once the wall starts).
    void takeStateOf(WallSession &other);
    // The room of the console's live the session sends its commands to (none: nothing is sent).
    void setRoom(VLMRoomRequests *room) { m_room = room ? room : &VLMRoomRequests::none(); }
    // Whom the room lets on the wall (its host, comperes and speakers, and the members on stage). The cloud path
    // shows the pictures of those members only; without a rule it shows every member's.
    using StagePolicy = std::function<bool(const QString &userId)>;
    void setStagePolicy(StagePolicy policy) { m_stagePolicy = std::move(policy); }

    [[nodiscard]] virtual bool isLegacy() const = 0;

    // ---- layout ----
    void setLayout(RoomLayout layout) { m_layout = layout; }
    [[nodiscard]] RoomLayout layout() const { return m_layout; }
    // The user's layout choice on the bar.
    void setLayoutStatus(TileLayout status) { m_layoutStatus = status; }
    // The layout the wall shows while the room shows no slides: the bar's choice; before the first choice the
    // live's layout mode, else the speaker layout.
    [[nodiscard]] TileLayout layoutStatus() const;

    // ---- tiles ----
    [[nodiscard]] const std::vector<WallTile> &tiles() const { return m_tiles; }
    [[nodiscard]] const WallTile *tile(const QString &key) const;
    [[nodiscard]] QStringList keys() const;
    // The user id as the wall spells it in the member's tiles: that of a tile of the same member by the id rule (the
    // room and the audio/video engine may write one id two ways), or the id as given while the member has no tile.
    [[nodiscard]] QString tileUserId(const QString &userId) const;
    [[nodiscard]] int count() const { return int(m_tiles.size()); }
    // The cloud camera tile of the user (made when missing, main when no tile is), then a layout pass.
    void addCameraTile(const QString &userId);
    // The cloud share tile of the user (made when missing, never main when made), then a layout pass.
    void addShareTile(const QString &userId);
    void removeShareTile(const QString &userId);
    // Every tile of the user (camera, share, and the older path's stream tiles), then a layout pass.
    void removeUserTiles(const QString &userId);
    // The tile becomes the only main one.
    void makeMain(const QString &key);
    // Tile `index` becomes main (a layout pass gives a wall without a main tile one).
    void setMain(int index);

    // ---- the path ----
    // The start of the path once the wall is placed: the room is created, joined or entered.
    virtual void start() = 0;
    virtual void upCameraVideo() = 0;
    // Leaves the stage; `done` learns whether the stage was left.
    virtual void dowmCameraVideo(const std::function<void(bool left)> &done) = 0;
    virtual void disabledMic() = 0;
    virtual void enabledMic() = 0;
    virtual void disabledCamera() = 0;
    virtual void enabeldCamera() = 0;
    virtual void exitLive() = 0;
    virtual void exitLiveWith(const std::function<void(bool)> &completion) = 0;
    // The member's device marks (push_live_status) on its camera tile.
    void updataUserDeviceInfoWith(const QJsonObject &deviceInfo, const QString &userId);

    // ---- what only one path does (nothing on the other) ----
    virtual void setDelegate(VLMLiveDisplayViewControllerDelegate *delegate) { Q_UNUSED(delegate) }
    // Cloud path: the picker starts sharing, or sharing ends.
    virtual void openOrCloseScreenShare(bool open) { Q_UNUSED(open) }
    // Cloud path: the member's camera (and share) tile once more when the audio/video room still has its picture (a
    // member whose room connection dropped and came back, or who has just come on stage).
    virtual void showRemoteCameraIfAvailable(const QString &uasid) { Q_UNUSED(uasid) }
    // Cloud path: the member's sound is heard only while the room lets it on the wall; called when its place in the
    // room changes (it comes on stage or leaves it).
    virtual void applyStageRuleTo(const QString &uasid) { Q_UNUSED(uasid) }
    [[nodiscard]] virtual bool isEnterRoom() const { return false; }
    // Older path: creates the room as host or joins it.
    virtual void enterRoom() { }
    // Older path: the host joined the room: the host's tile, and the entry again 6 s later when the room is not
    // entered yet.
    virtual void userJoinSocketRoom(const QString &uasid) { Q_UNUSED(uasid) }
    [[nodiscard]] virtual bool isJoinRoomSuccess() const { return false; }
    // Older path: the member is on stage; its camera tile (made when missing) with its marks.
    virtual void showStageTileWithUserID(const QString &uasid, bool cameraClosed, bool muted)
    {
        Q_UNUSED(uasid)
        Q_UNUSED(cameraClosed)
        Q_UNUSED(muted)
    }
    virtual void upVideoFromIDs(const QList<av::LegacyEndpoint> &endpoints, int kind)
    {
        Q_UNUSED(endpoints)
        Q_UNUSED(kind)
    }
    // Older path: a delayed entry or live status is pending.
    [[nodiscard]] virtual bool hasPendingCalls() const { return false; }

    // The room id the audio/video room is entered with: a positive 32-bit number, or none.
    [[nodiscard]] static std::optional<quint32> roomNumber(const QString &roomId);

signals:
    // For the bottom bar and the side menu.
    void screenShareShown(bool sharing);
    void stageLeft();
    void statisticsReceived(const av::Statistics &statistics);
    // Cloud path: the connection with the audio/video room was lost (true), or is back or left (false).
    void mediaConnectionLostChanged(bool lost);

protected:
    [[nodiscard]] QString ownUserId() const;
    // Adds a tile at the end of the order and tells the view.
    void appendTile(WallTile tile);
    // Takes the tile under the key out of the wall; the first remaining tile becomes main when it was main.
    void takeTile(const QString &key);

    [[nodiscard]] bool mayShow(const QString &userId) const { return !m_stagePolicy || m_stagePolicy(userId); }

    WallSessionView &m_view;
    LiveContext &m_live;
    UserSession &m_session;
    VLMRoomRequests *m_room = &VLMRoomRequests::none();
    StagePolicy m_stagePolicy;

private:
    RoomLayout m_layout = RoomLayout::Wall;
    std::optional<TileLayout> m_layoutStatus; // none chosen on the bar yet
    std::vector<WallTile> m_tiles;
};
