// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The stand-in's room WebSocket server, on the stand-in's port at "/wsspro" and "/pro". It checks the signed URL,
// keeps rooms by room id (members, stage states, chat history, the last layout and slide page), answers and
// broadcasts room actions, routes peer commands to their targets and refuses actions the sender's role does not
// allow. Tests reach it with StandinRoom::of(standin) and steer it with the controls below (also over HTTP under
// /__admin/room/).

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QTcpSocket;
class QWebSocket;

namespace standin {

class Standin;

class StandinRoom : public QObject {
    Q_OBJECT
public:
    explicit StandinRoom(Standin &standin);
    ~StandinRoom() override;

    static StandinRoom *of(Standin &standin);

    struct Frame {
        QString uasid; // the sending member
        QJsonObject object; // the frame as JSON (empty for "ping" and non-JSON text)
        QString text;
    };
    struct Handshake {
        QString path;
        QString uasid;
        bool accepted = false;
    };

    // ---- test controls -------------------------------------------------------------------------------------------
    // Sends code 301 with the message to every socket of the member.
    void kick(const QString &uasid, const QString &message);
    // Aborts the member's sockets without a close frame.
    void drop(const QString &uasid);
    // Closes the member's sockets cleanly with the code and reason.
    void close(const QString &uasid, int code = 1000, const QString &reason = QString());
    // The next `count` upgrades are answered with this HTTP status.
    void refuseNextHandshakes(int count, int status = 403);
    // The next `count` upgrades get no answer at all.
    void stallNextHandshakes(int count);
    // The next `count` joins are answered with this code and message instead of the room.
    void failNextJoin(int code, const QString &message, int count = 1);
    // The next `count` joins get no answer at all (the socket stays open).
    void ignoreNextJoins(int count) { m_ignoreJoinCount = count; }
    // Handles a client frame as if the member had sent it, without the role checks.
    void injectAs(const QString &uasid, const QJsonObject &frame);
    // Sends a raw frame to every socket of the member.
    void sendRaw(const QString &uasid, const QByteArray &frame, bool binary = false);
    // Seconds added to the server clock when signed URLs are checked.
    void setClockOffset(qint64 seconds) { m_clockOffset = seconds; }
    // Layout records are kept and sent on as this function writes them out (a server that re-serialises what it
    // relays); none: as they came.
    void setLayoutRewrite(std::function<QJsonObject(const QJsonObject &)> rewrite)
    {
        m_layoutRewrite = std::move(rewrite);
    }
    void reset();

    // The frames received, oldest first; the oldest are let go after some thousands.
    [[nodiscard]] const QList<Frame> &frames() const { return m_frames; }
    [[nodiscard]] QList<Frame> framesOf(const QString &uasid, const QString &action = QString()) const;
    void clearFrames() { m_frames.clear(); }
    [[nodiscard]] const QList<Handshake> &handshakes() const { return m_handshakes; }
    [[nodiscard]] int connectionCount(const QString &uasid) const;
    [[nodiscard]] QJsonObject storedLayout(const QString &roomId) const;
    // Rooms held (a room goes when its last member leaves).
    [[nodiscard]] qsizetype roomCount() const { return m_rooms.size(); }
    // Chat messages a room keeps for its history pages.
    static constexpr qsizetype kKeptChat = 1000;
    // Received frames kept for the tests.
    static constexpr qsizetype kKeptFrames = 5000;

signals:
    void frameReceived(const QString &uasid, const QString &action);
    void memberConnected(const QString &uasid);
    void memberDisconnected(const QString &uasid);

private:
    struct Member {
        QWebSocket *socket = nullptr;
        quint64 serial = 0; // the order the members connected in
        QString uasid;
        QString platform;
        QString roomId;
        bool joined = false;
        QString micName = QStringLiteral("normal");
        QString camName = QStringLiteral("normal");
    };
    struct Room {
        QHash<QString, int> stage; // uasid -> stage state (1 idle, 2 hand, 3 on stage, 4 invited)
        QHash<QString, QString> invitedBy; // invited uasid -> inviter
        QJsonObject layout; // the last pushed layout
        QJsonObject resetLayout; // put back when the presenter leaves ("auto_reset")
        QString presenter;
        QJsonObject media; // the last slide page
        QList<QJsonObject> chat; // the newest messages, oldest first
        qint64 nextChatId = 1;
    };
    enum class Role { Member, Speaker, Admin };

    bool filterUpgrade(QTcpSocket *socket, const QByteArray &head);
    [[nodiscard]] bool signatureValid(const QString &query) const;
    void onNewConnection();
    void onText(QWebSocket *socket, const QString &text);
    void onDisconnected(QWebSocket *socket);
    void handle(Member &member, const QJsonObject &frame, bool checkRoles);
    void handlePeer(Member &member, const QJsonObject &params, bool toAll, bool checkRoles);
    void leaveStage(const Member &member, Room &room);

    [[nodiscard]] Role roleOf(const QString &roomId, const QString &uasid) const;
    [[nodiscard]] QJsonObject memberInfo(const Member &member) const;
    [[nodiscard]] QList<Member *> membersOf(const QString &roomId, const QString &uasid = QString());
    void sendTo(const Member &member, const QJsonObject &message);
    void recordFrame(Frame frame);
    void broadcast(const QString &roomId, const QJsonObject &message, const Member *except = nullptr);
    [[nodiscard]] static QJsonObject envelope(int code, const QString &action, const QString &fromId,
                                              const QJsonObject &data, const QString &message = QString());
    void registerAdminRoutes();

    Standin &m_standin;
    QHash<QWebSocket *, Member> m_members;
    quint64 m_nextSerial = 0;
    QHash<QString, Room> m_rooms;
    QList<Frame> m_frames;
    QList<Handshake> m_handshakes;
    int m_refuseCount = 0;
    int m_refuseStatus = 403;
    int m_stallCount = 0;
    int m_failJoinCode = 0;
    int m_failJoinCount = 0;
    int m_ignoreJoinCount = 0;
    QString m_failJoinMessage;
    qint64 m_clockOffset = 0;
    std::function<QJsonObject(const QJsonObject &)> m_layoutRewrite;
};

} // namespace standin
