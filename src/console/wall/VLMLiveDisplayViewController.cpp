// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/wall/VLMLiveDisplayViewController.h"

#include "console/wall/CloudWallSession.h"
#include "console/wall/LegacyWallSession.h"
#include "console/wall/VideoWallLayout.h"

#include "core/session/PZSingleton.h"
#include "core/ui/HNQProgressHUD.h"

#include <QLabel>
#include <QLoggingCategory>

// Keeps one widget per session tile in m_tiles, under the tile's key, and turns the session's tile
// list into geometry. A session exists from the constructor on; viewDidLoad either starts it or
// first swaps it for the older stack's. The session reaches the widgets through the
// WallSessionView methods, by key, while user actions travel the other way, from a tile or the
// console to the session. A layout pass reads the session's tiles, asks VideoWallLayout for frames
// and moves the matching widgets. The screen source picker is also held here and is closed before
// the wall goes or leaves the live.
Q_DECLARE_LOGGING_CATEGORY(lcWall)

namespace {

constexpr int kCloudLogLevel = 4;

} // namespace

// Installs a cloud session at once, so m_session is set before any forwarding method or resize
// event can use it. The cast to WallSessionView is spelled out because that base is private: only
// code inside the class may convert to it, and make_unique could not.
VLMLiveDisplayViewController::VLMLiveDisplayViewController(av::CloudAvClient *client, LiveContext &live,
                                                           UserSession &session, QWidget *parent)
    : QWidget(parent), m_live(live), m_userSession(session), m_client(client)
{
    setObjectName(QStringLiteral("VLMLiveDisplayViewController"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    useSession(
        std::make_unique<CloudWallSession>(m_client, static_cast<WallSessionView &>(*this), m_live, m_userSession));
}

VLMLiveDisplayViewController::~VLMLiveDisplayViewController()
{
    // The session is destroyed here, while m_tiles still exists. Left to the member order it would
    // go after m_tiles, which is declared later and so destroyed earlier.
    closePicker();
    m_session.reset();
}

// Swaps the session in use. The new one takes over the old one's state first, because the move
// assignment below destroys the old session, and its connections go with it. The signals are then
// chained to the wall's own, so listeners of the wall need not reconnect after a swap.
void VLMLiveDisplayViewController::useSession(std::unique_ptr<WallSession> session)
{
    if (m_session)
        session->takeStateOf(*m_session);
    m_session = std::move(session);
    connect(m_session.get(), &WallSession::screenShareShown, this, &VLMLiveDisplayViewController::screenShareShown);
    connect(m_session.get(), &WallSession::stageLeft, this, &VLMLiveDisplayViewController::stageLeft);
    connect(m_session.get(), &WallSession::statisticsReceived, this, &VLMLiveDisplayViewController::statisticsReceived);
    connect(m_session.get(), &WallSession::mediaConnectionLostChanged, this,
            &VLMLiveDisplayViewController::mediaConnectionLostChanged);
}

void VLMLiveDisplayViewController::setRoom(VLMRoomRequests *room)
{
    // A null room becomes the none() object, so m_room can be passed on and called without a null
    // check.
    m_room = room ? room : &VLMRoomRequests::none();
    m_session->setRoom(m_room);
}

void VLMLiveDisplayViewController::setDelegate(VLMLiveDisplayViewControllerDelegate *delegate)
{
    m_delegate = delegate;
    m_session->setDelegate(delegate);
}

// Picks the path from the live's details. Missing details count as the older path, just as details
// that do not choose the cloud do. On that path nothing starts without a legacy stack, so
// setLegacyStack has to come before this call.
void VLMLiveDisplayViewController::viewDidLoad()
{
    const auto &detail = m_live.liveInfo();
    if (detail && detail->setupview.usesCloudPath()) {
        m_session->start();
        return;
    }
    if (m_client)
        m_client->setLogLevel(kCloudLogLevel);
    if (!m_legacy)
        return;
    // A session that is already a legacy one is kept and only started.
    if (!m_session->isLegacy())
        useSession(std::make_unique<LegacyWallSession>(*m_legacy, m_delegate, static_cast<WallSessionView &>(*this),
                                                       m_live, m_userSession));
    m_session->start();
}

// ---- layout ----------------------------------------------------------------------------------------------------

void VLMLiveDisplayViewController::updateLayoutVideoFrame()
{
    const std::vector<WallTile> &tiles = m_session->tiles();
    qCDebug(lcWall, "updateLayoutVideoFrame:%lu", static_cast<unsigned long>(tiles.size()));
    // The main flags are copied to the widgets before the layout kind is chosen, so they are
    // current even when the pass ends early with no layout.
    for (const WallTile &tile : tiles)
        m_tiles.value(tile.key)->setIsMainView(tile.isMain);
    const VideoWallLayout::Kind kind = VideoWallLayout::choose(layout(), layoutStatus());
    if (kind == VideoWallLayout::Kind::None)
        return;
    // states, frames and tiles share one index: entry i in each belongs to the same tile, so the
    // order must not change between these steps.
    QList<VideoWallLayout::TileState> states;
    states.reserve(qsizetype(tiles.size()));
    for (const WallTile &tile : tiles)
        states.append({tile.isMain, m_tiles.value(tile.key)->isFullScreen(), tile.isSubStream});
    // A wall with tiles always has a main tile (the first camera tile when none is main).
    if (const int madeMain = VideoWallLayout::ensureMain(states); madeMain >= 0) {
        // The index is applied to both the session and the widget, since the widget flags were
        // copied before this choice. With madeMain 0, the first tile becomes main in both places.
        m_session->setMain(madeMain);
        m_tiles.value(tiles.at(size_t(madeMain)).key)->setIsMainView(true);
    }
    const auto frames = VideoWallLayout::pass(kind, states, size(), m_session->isLegacy());
    for (size_t i = 0; i < tiles.size(); ++i) {
        VLMVideoView *view = m_tiles.value(tiles[i].key);
        const std::optional<QRectF> &frame = frames.at(qsizetype(i));
        // A tile without a frame keeps its parent, geometry and visibility.
        if (!frame)
            continue;
        // A tile may still sit in the full-screen host. setParent hides a widget, which is one
        // reason for the show() below.
        if (view->parentWidget() != this)
            view->setParent(this);
        view->setGeometry(frame->toRect());
        view->show();
    }
}

void VLMLiveDisplayViewController::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateLayout();
}

// ---- tiles -----------------------------------------------------------------------------------------------------

void VLMLiveDisplayViewController::tileAdded(const WallTile &tile)
{
    // Owned by the wall from the start; a cloud share tile shows with the next pass.
    auto *view = new VLMVideoView(tile.isSubStream, tile.isLegacy() ? nullptr : m_client, m_live, m_userSession, this);
    view->setUserID(tile.userId);
    view->setDelegate(this);
    view->setRoom(m_room);
    view->setIsMainView(tile.isMain);
    if (tile.isLegacy()) {
        view->setCodeID(tile.codeID);
        view->setOnlineUserModel(tile.member);
    } else {
        view->setFillMode(1);
        view->applyCloudTileLook();
    }
    // The widget becomes findable by key only once it is fully set up.
    m_tiles.insert(tile.key, view);
    if (!tile.isSubStream || tile.isLegacy())
        view->show();
}

// The key is forgotten at once, but the widget is deleted later by the event loop, so a removal
// triggered from one of the tile's own event handlers can still return into it. Unknown keys are
// ignored.
void VLMLiveDisplayViewController::tileRemoved(const QString &key)
{
    VLMVideoView *view = m_tiles.take(key);
    if (!view)
        return;
    view->hide();
    view->deleteLater();
}

VLMVideoView *VLMLiveDisplayViewController::addVideoViewWithUserID(const QString &userId)
{
    m_session->addCameraTile(userId);
    return videoView(userId);
}

VLMVideoView *VLMLiveDisplayViewController::addSubStreamViewWithjUserID(const QString &userId)
{
    m_session->addShareTile(userId);
    // Share tiles are keyed by the user id plus a suffix, so user "42" can have the tiles "42" and
    // "42SubStream". The result is null when no such tile exists.
    return videoView(userId + QStringLiteral("SubStream"));
}

QList<VLMVideoView *> VLMLiveDisplayViewController::videoArray() const
{
    QList<VLMVideoView *> out;
    // Walks the session's list rather than m_tiles, because a QHash has no dependable order.
    for (const WallTile &tile : m_session->tiles())
        if (tile.isLegacy())
            out.append(m_tiles.value(tile.key));
    return out;
}

void VLMLiveDisplayViewController::cellDoubleClickWithVideoView(VLMVideoView *view)
{
    // Finds the key by searching the hash for the widget; a widget that is not on the wall gives
    // an empty key.
    m_session->makeMain(m_tiles.key(view));
    updateLayout();
}

QWidget *VLMLiveDisplayViewController::fullScreenHost() const
{
    if (LiveConsole *console = PZSingleton::getInstance()->mainVideoViewVC())
        return console->consoleView();
    // Null when the wall has no parent; the tile's setFullScreen then leaves the tile where it is.
    return parentWidget();
}

QWidget *VLMLiveDisplayViewController::tileContent(const QString &key) const
{
    VLMVideoView *view = videoView(key);
    return view ? view->contentView() : nullptr;
}

// The key must belong to a tile that was added and not yet removed; the same holds for the other
// setTile methods below.
void VLMLiveDisplayViewController::setTileVoice(const QString &key, int level)
{
    m_tiles.value(key)->updataVoiceStatusWith(level);
}

void VLMLiveDisplayViewController::setTileNet(const QString &key, long quality)
{
    m_tiles.value(key)->updataNetWith(quality);
}

void VLMLiveDisplayViewController::setTileVideoOn(const QString &key, bool on)
{
    m_tiles.value(key)->updataVideoStatusWith(on);
}

void VLMLiveDisplayViewController::setTileDeviceInfo(const QString &key, const QJsonObject &deviceInfo)
{
    m_tiles.value(key)->updataUserDeviceStatus(deviceInfo);
}

void VLMLiveDisplayViewController::setTileMute(const QString &key, bool shown)
{
    m_tiles.value(key)->setIsShowMute(shown);
}

void VLMLiveDisplayViewController::setTileCameraCover(const QString &key, bool shown)
{
    m_tiles.value(key)->setIsShowCamera_close(shown);
}

void VLMLiveDisplayViewController::setTileRenderView(const QString &key, QWidget *renderView)
{
    m_tiles.value(key)->setVideoRenderView(renderView);
}

bool VLMLiveDisplayViewController::tileRenderViewShown(const QString &key) const
{
    const QWidget *view = m_tiles.value(key)->videoRenderView();
    // A render view counts as shown while it has a parent, whether or not it is visible.
    return view && view->parentWidget();
}

void VLMLiveDisplayViewController::dropTileRenderView(const QString &key)
{
    if (QWidget *view = m_tiles.value(key)->videoRenderView()) {
        view->hide();
        // Detaching takes effect immediately, so tileRenderViewShown already answers false while
        // the deletion is still waiting for the event loop.
        view->setParent(nullptr);
        view->deleteLater();
    }
}

void VLMLiveDisplayViewController::showProgress()
{
    HNQProgressHUD::showMessage(QString(), this);
}

void VLMLiveDisplayViewController::dismissProgress()
{
    HNQProgressHUD::dismiss();
}

// Also serves as the mark by which showMediaConnectionLost recognises its own notice, so both
// places must use this constant.
const QString VLMLiveDisplayViewController::kMediaConnectionLostText = QStringLiteral("媒体连接已断开，正在重连…");

void VLMLiveDisplayViewController::showMediaConnectionLost(bool lost)
{
    if (lost) {
        HNQProgressHUD::showMessage(kMediaConnectionLostText, this);
        return;
    }
    // Only the notice itself goes: a message shown over it meanwhile stays.
    if (HNQProgressHUD *hud = HNQProgressHUD::shared(); hud && hud->titleLabel()->text() == kMediaConnectionLostText)
        HNQProgressHUD::dismiss();
}

// ---- the path --------------------------------------------------------------------------------------------------

void VLMLiveDisplayViewController::closePicker()
{
    if (m_captureSourceWindowController)
        m_captureSourceWindowController->close();
}

// Opens the picker as a sheet, after closing an earlier one so that two are not open together.
// Needs the cloud client, which is dereferenced here.
void VLMLiveDisplayViewController::pickScreenSource(
    std::function<void(const std::optional<av::ScreenCaptureSource> &)> chosen)
{
    closePicker();
    auto *picker = new VLMCaptureSourceWindowController(*m_client);
    m_captureSourceWindowController = picker;
    // The callback holds a guarded pointer because chosen runs first and may lead to the picker's
    // destruction; the pointer is then null and close() is skipped.
    QPointer<VLMCaptureSourceWindowController> sheet(picker);
    picker->setOnSelectSource(
        [chosen = std::move(chosen), sheet](const std::optional<av::ScreenCaptureSource> &source) {
            chosen(source);
            if (sheet)
                sheet->close();
        });
    picker->beginSheet(window());
}

void VLMLiveDisplayViewController::setVideoBeautyChange(int level)
{
    // The filter kit belongs to the older stack; without that stack the level is dropped, not
    // remembered.
    if (m_legacy)
        m_legacy->filterKit().setBeautyLevel(level);
}

void VLMLiveDisplayViewController::setVideoWhiteChange(int level)
{
    if (m_legacy)
        m_legacy->filterKit().setWhitenessLevel(level);
}

void VLMLiveDisplayViewController::exitLive()
{
    // Closed before the session leaves, so no source can be picked for a live that is being left.
    closePicker();
    m_session->exitLive();
}

void VLMLiveDisplayViewController::exitLiveWith(const std::function<void(bool)> &completion)
{
    closePicker();
    m_session->exitLiveWith(completion);
}
