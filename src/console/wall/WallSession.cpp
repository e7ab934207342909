// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/wall/WallSession.h"

#include "console/wall/RenderViewManager.h"

#include "core/models/MemberId.h"
#include "core/session/PZSingleton.h"

#include <QLoggingCategory>
#include <QRegularExpression>

#include <algorithm>

// The wall's log: both sessions and the wall widget write to it.
Q_LOGGING_CATEGORY(lcWall, "velmora.wall", QtInfoMsg)

namespace {

const QString kSubStream = QStringLiteral("SubStream");

} // namespace

WallSessionView::~WallSessionView() = default;

VLMLiveDisplayViewControllerDelegate::~VLMLiveDisplayViewControllerDelegate() = default;

WallSession::WallSession(WallSessionView &view, LiveContext &live, UserSession &session, QObject *parent)
    : QObject(parent), m_view(view), m_live(live), m_session(session)
{ }

WallSession::~WallSession() = default;

void WallSession::takeStateOf(WallSession &other)
{
    m_layout = other.m_layout;
    m_layoutStatus = other.m_layoutStatus;
    m_room = other.m_room;
    m_stagePolicy = other.m_stagePolicy;
    m_tiles = std::move(other.m_tiles);
    other.m_tiles.clear();
}

QString WallSession::ownUserId() const
{
    const auto &user = m_session.usermodel();
    return user ? user->user_id : QString();
}

std::optional<quint32> WallSession::roomNumber(const QString &roomId)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,10}$"));
    if (!digits.match(roomId).hasMatch())
        return std::nullopt;
    bool ok = false;
    const quint32 number = roomId.toUInt(&ok);
    if (!ok || number == 0)
        return std::nullopt;
    return number;
}

TileLayout WallSession::layoutStatus() const
{
    if (m_layoutStatus)
        return *m_layoutStatus;
    const auto &detail = m_live.liveInfo();
    return (detail ? tileLayoutFromMode(detail->setupview.layout_mode) : std::nullopt).value_or(TileLayout::Speaker);
}

// ---- tiles -----------------------------------------------------------------------------------------------------

const WallTile *WallSession::tile(const QString &key) const
{
    const auto it = std::find_if(m_tiles.cbegin(), m_tiles.cend(), [&key](const WallTile &t) { return t.key == key; });
    return it == m_tiles.cend() ? nullptr : &*it;
}

QStringList WallSession::keys() const
{
    QStringList out;
    for (const WallTile &t : m_tiles)
        out << t.key;
    return out;
}

QString WallSession::tileUserId(const QString &userId) const
{
    const auto it = std::find_if(m_tiles.cbegin(), m_tiles.cend(),
                                 [&userId](const WallTile &t) { return MemberId::same(t.userId, userId); });
    return it == m_tiles.cend() ? userId : it->userId;
}

void WallSession::appendTile(WallTile tile)
{
    m_tiles.push_back(std::move(tile));
    m_view.tileAdded(m_tiles.back());
}

void WallSession::addCameraTile(const QString &userId)
{
    if (!tile(userId)) {
        WallTile made;
        made.key = userId;
        made.userId = userId;
        made.isMain = std::none_of(m_tiles.cbegin(), m_tiles.cend(), [](const WallTile &t) { return t.isMain; });
        appendTile(std::move(made));
    }
    m_view.layoutTiles();
}

void WallSession::addShareTile(const QString &userId)
{
    const QString key = userId + kSubStream;
    if (!tile(key)) {
        WallTile made;
        made.key = key;
        made.userId = userId;
        made.isSubStream = true;
        appendTile(std::move(made));
    }
    m_view.layoutTiles();
}

void WallSession::takeTile(const QString &key)
{
    const auto it = std::find_if(m_tiles.begin(), m_tiles.end(), [&key](const WallTile &t) { return t.key == key; });
    if (it == m_tiles.end())
        return;
    const bool wasMain = it->isMain;
    m_tiles.erase(it);
    m_view.tileRemoved(key);
    if (wasMain && !m_tiles.empty())
        m_tiles.front().isMain = true;
}

void WallSession::removeShareTile(const QString &userId)
{
    takeTile(userId + kSubStream);
    m_view.layoutTiles();
}

void WallSession::removeUserTiles(const QString &userId)
{
    const QString held = tileUserId(userId);
    takeTile(held);
    takeTile(held + kSubStream);
    for (const int kind : {1, 2, 3})
        takeTile(RenderViewManager::codeUser(held, kind));
    m_view.layoutTiles();
}

void WallSession::makeMain(const QString &key)
{
    for (WallTile &t : m_tiles)
        t.isMain = t.key == key;
}

void WallSession::setMain(int index)
{
    if (index >= 0 && size_t(index) < m_tiles.size())
        m_tiles[size_t(index)].isMain = true;
}

void WallSession::updataUserDeviceInfoWith(const QJsonObject &deviceInfo, const QString &userId)
{
    const QString key = tileUserId(userId);
    if (tile(key))
        m_view.setTileDeviceInfo(key, deviceInfo);
}
