// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The room connection against a room server of the tests' own that writes WebSocket frames piece by piece: the
// opening handshake and its faults, text messages whose fragments end inside characters, text that is not valid
// UTF-8 and other faults of what arrives (the client closes and rejoins), the server's close (the sheet), a dead link
// (a server that stops answering or reading: rejoined), and how the client ends a connection (a close frame that
// reaches the server before the end).
#include "FrameServer.h"
#include "RawPeer.h"
#include "RoomTestKit.h"
#include "TestWaits.h"

#include "signalling/connection/RoomWebSocket.h"
#include "signalling/connection/VLMSocketConnection.h"

#include <QJsonArray>
#include <QProcess>
#include <QScopeGuard>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

using namespace roomtest;
using framing::FrameServer;
using framing::RawPeer;

namespace {

constexpr char kToken[] = "secret-token";

// The chats the hub hands to the chat pane: single messages and history pages.
struct ChatLog : VLMChatReceiver {
    QStringList chats;
    QList<QStringList> pages;
    void addMessage(const TopicMessageModel &message) override { chats.append(message.content); }
    void addMessages(const QList<TopicMessageModel> &messages) override
    {
        QStringList page;
        for (const TopicMessageModel &m : messages)
            page.append(m.content);
        pages.append(page);
    }
};

// A text of about `bytes` bytes in UTF-8, of characters `width` bytes long.
QString textOf(int width, qsizetype bytes)
{
    const QString character = width == 2   ? QStringLiteral("Ж")
                              : width == 3 ? QStringLiteral("你")
                                           : QString::fromUcs4(U"😀", 1);
    return character.repeated(bytes / width);
}

// Whether a message in fragments of `size` bytes has a fragment that ends inside a character.
bool cutInsideCharacter(const QByteArray &message, qsizetype size)
{
    for (qsizetype at = size; at < message.size(); at += size)
        if ((quint8(message.at(at)) & 0xC0) == 0x80)
            return true;
    return false;
}

// The message made by `build` from `text`, with up to three ASCII letters before the text so that a fragment of
// `size` bytes ends inside a character.
QByteArray cutMessage(const std::function<QByteArray(const QString &)> &build, const QString &text, qsizetype size,
                      QString *used)
{
    for (int pad = 0; pad < 4; ++pad) {
        *used = QString(pad, QLatin1Char('a')) + text;
        const QByteArray message = build(*used);
        if (cutInsideCharacter(message, size))
            return message;
    }
    return {};
}

// A message in 1-byte fragments, written directly (the general builder is slow for millions of frames).
QByteArray inOneByteFragments(const QByteArray &message)
{
    QByteArray out;
    out.reserve(message.size() * 3);
    for (qsizetype at = 0; at < message.size(); ++at) {
        out.append(char((at == 0 ? 0x1 : 0x0) | (at + 1 == message.size() ? 0x80 : 0)));
        out.append(char(1)).append(message.at(at));
    }
    return out;
}

// Timing with the socket's own watch of the link shortened (or off, at 0).
VLMSocketConnection::Timing linkTiming(int pingMs, int pongMs, int stallMs)
{
    VLMSocketConnection::Timing t = fastTiming(TestSupport::timeoutMs(), 60);
    t.controlPingIntervalMs = pingMs;
    t.pongTimeoutMs = pongMs;
    t.writeStallTimeoutMs = stallMs;
    return t;
}

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject chatEntry(const QString &content, int id)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("uasid"), QStringLiteral("10004")},
            {QStringLiteral("nickname"), QStringLiteral("guest")},
            {QStringLiteral("content"), content}};
}

QByteArray chatMessage(const QString &content)
{
    return json({{QStringLiteral("code"), 200},
                 {QStringLiteral("action"), QStringLiteral("push_message_text")},
                 {QStringLiteral("from_id"), QStringLiteral("10004")},
                 {QStringLiteral("data"), QJsonObject{{QStringLiteral("chat_message"), chatEntry(content, 7)}}}});
}

// A history page of three chats, each a third of `text`.
QByteArray historyPage(const QString &text)
{
    QJsonArray list;
    const qsizetype third = text.size() / 3;
    for (int i = 0; i < 3; ++i)
        list.append(chatEntry(text.mid(i * third, i == 2 ? -1 : third), i + 1));
    return json({{QStringLiteral("code"), 200},
                 {QStringLiteral("action"), QStringLiteral("pull_history_message")},
                 {QStringLiteral("data"), QJsonObject{{QStringLiteral("chat_message_list"), list}}}});
}

QJsonObject giftOf(const QString &name)
{
    return {{QStringLiteral("giftName"), name}, {QStringLiteral("userName"), QStringLiteral("guest")}};
}

QByteArray giftBroadcast(const QString &name)
{
    const QJsonObject raw{{QStringLiteral("cmd"), 3009}, {QStringLiteral("data"), giftOf(name)}};
    return json({{QStringLiteral("code"), 200},
                 {QStringLiteral("action"), QStringLiteral("send_to_all_room_member")},
                 {QStringLiteral("from_id"), QStringLiteral("10004")},
                 {QStringLiteral("data"), QJsonObject{{QStringLiteral("raw"), raw}}}});
}

// The host's stage handshake as far as the room goes: a member's acceptance is answered by putting it on stage, and
// what became of that answer is kept.
struct AcceptingHost : VLMStageReceiver {
    VLMSocketManage *hub = nullptr;
    QList<RoomSend> answers;
    void inviteUpToVideoWithUserID(const QString &) override { }
    void peerCommandWith(RoomMessage command, const QString &fromId, const QString &) override
    {
        if (command == RoomMessage::AgreeInvite)
            answers.append(hub->socketSendUpInteract(fromId));
    }
};

// A server certificate for the name "localhost" only, with its key; none when openssl could not make it.
std::optional<std::pair<QSslCertificate, QSslKey>> localhostCertificate(const QTemporaryDir &dir)
{
    const QString cert = dir.filePath(QStringLiteral("cert.pem"));
    const QString key = dir.filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2",
                   "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost", "-keyout", key, "-out", cert});
    if (!openssl.waitForFinished(TestSupport::timeoutMs()) || openssl.exitCode() != 0)
        return std::nullopt;
    QFile keyFile(key);
    if (!keyFile.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QSslCertificate> certs = QSslCertificate::fromPath(cert);
    const QSslKey privateKey(&keyFile, QSsl::Ec);
    if (certs.isEmpty() || privateKey.isNull())
        return std::nullopt;
    return std::make_pair(certs.first(), privateKey);
}

} // namespace

class TestFraming : public QObject {
    Q_OBJECT
private:
    TestSupport::TestMode m_testMode;
    FrameServer m_server;
    CallLog m_log;
    RecordingPresenter *m_presenter = nullptr;
    std::unique_ptr<RecordingDelegate> m_delegate;
    ChatLog m_chat;
    UserSession m_session;
    LiveContext m_live;
    std::unique_ptr<VLMSocketManage> m_hub;

    VLMSocketManage *hub() { return m_hub.get(); }

    // The hub in the room of the server.
    void enterRoom()
    {
        const qsizetype before = m_server.frames().size();
        hub()->initSocket();
        WAIT_VERIFY(m_log.calls.contains(QStringLiteral("joined")));
        WAIT_VERIFY(m_server.actionsSent(before).contains(QStringLiteral("pull_history_message")));
    }

    // The room works: a chat sent now is shown.
    void chatGetsThrough(const QString &text)
    {
        m_server.send(FrameServer::frame(0x1, true, chatMessage(text)), 1 << 16);
        WAIT_VERIFY(m_chat.chats.contains(text));
    }

private slots:
    void initTestCase()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("velmora.room.*.debug=false"));
        TestSupport::useTestSettings();
        QVERIFY(m_server.listen());
        AppSettings::setValue(AppSettings::kRoomHost, QStringLiteral("127.0.0.1:%1").arg(m_server.port()));
        UserModel user;
        user.user_id = QLatin1String(kViewer);
        m_session.setUsermodel(user);
        m_session.setAccesstoken(QLatin1String(kToken));
        m_session.setServerClientDifftime(0);
        m_live.setLiveInfo(demoLive(true), QLatin1String(kViewer));
    }

    void init()
    {
        m_log.calls.clear();
        m_chat.chats.clear();
        m_chat.pages.clear();
        m_hub = std::make_unique<VLMSocketManage>(m_live, m_session);
        auto presenter = std::make_unique<RecordingPresenter>(m_log);
        m_presenter = presenter.get();
        hub()->setAlertPresenter(std::move(presenter));
        hub()->setConnectionTiming(fastTiming(TestSupport::timeoutMs(), 60));
        m_delegate = std::make_unique<RecordingDelegate>(m_log);
        m_delegate->hub = hub();
        hub()->setDelegate(m_delegate.get());
        hub()->setChatReceiver(&m_chat);
    }

    void cleanup()
    {
        m_hub.reset();
        m_delegate.reset();
        WAIT_COMPARE(m_server.openConnections(), 0);
    }

    // The upgrade request, and what the client writes: each message one masked text frame, however long.
    void openingAndClientFrames()
    {
        const qsizetype requestsBefore = m_server.requests().size();
        const qsizetype framesBefore = m_server.frames().size();
        enterRoom();
        const QByteArray request = m_server.requests().at(requestsBefore);
        const QList<QByteArray> lines = request.split('\n');
        QVERIFY2(lines.first().startsWith("GET /wsspro?platform=osx&timestamp="), lines.first());
        QVERIFY(lines.first().trimmed().endsWith(" HTTP/1.1"));
        QVERIFY(lines.first().contains("&uasid=10005&signature="));
        QVERIFY(!request.contains(kToken));
        QHash<QByteArray, QByteArray> headers;
        for (const QByteArray &line : lines.mid(1))
            headers.insert(line.left(line.indexOf(':')).trimmed().toLower(), line.mid(line.indexOf(':') + 1).trimmed());
        QCOMPARE(headers.value("host"), QByteArray("127.0.0.1:") + QByteArray::number(m_server.port()));
        QCOMPARE(headers.value("upgrade").toLower(), QByteArray("websocket"));
        QCOMPARE(headers.value("connection").toLower(), QByteArray("upgrade"));
        QCOMPARE(headers.value("sec-websocket-version"), QByteArray("13"));
        QCOMPARE(QByteArray::fromBase64(headers.value("sec-websocket-key")).size(), 16);

        const QString chat = textOf(3, 600 * 1024); // longer than a 512 KiB fragment
        QCOMPARE(hub()->socketSendMsgWith(chat), RoomSend::Written);
        WAIT_VERIFY(m_server.actionsSent(framesBefore).contains(QStringLiteral("push_message_text")));
        const QList<FrameServer::ClientFrame> frames = m_server.frames().mid(framesBefore);
        for (const FrameServer::ClientFrame &f : frames) {
            QVERIFY(f.fin);
            QCOMPARE(f.opcode, 0x1);
            QVERIFY(f.masked);
        }
        const QJsonObject sent = QJsonDocument::fromJson(frames.last().payload).object();
        QVERIFY(sent.value(QStringLiteral("params"))[QStringLiteral("message")].toString() == chat);
    }

    void faultyUpgradeAnswerFailsTheAttempt_data()
    {
        QTest::addColumn<FrameServer::Answer>("answer");
        QTest::newRow("status 200") << FrameServer::Answer::Status200;
        QTest::newRow("redirect") << FrameServer::Answer::Redirect;
        QTest::newRow("wrong accept") << FrameServer::Answer::WrongAccept;
        QTest::newRow("no upgrade header") << FrameServer::Answer::NoUpgrade;
        QTest::newRow("no connection upgrade") << FrameServer::Answer::NoConnection;
        QTest::newRow("extension not asked for") << FrameServer::Answer::Extension;
        QTest::newRow("header too long") << FrameServer::Answer::LongHeader;
    }
    void faultyUpgradeAnswerFailsTheAttempt()
    {
        // The attempt fails and the next one, answered properly, joins; a redirect is not followed.
        QFETCH(FrameServer::Answer, answer);
        m_server.answerNext(answer);
        const qsizetype before = m_server.requests().size();
        enterRoom();
        QCOMPARE(m_server.requests().size(), before + 2);
        QCOMPARE(m_log.calls.count(QStringLiteral("connected")), 1);
        QVERIFY(!m_log.calls.contains(QStringLiteral("sheet 与服务器断开连接")));
        QVERIFY(m_server.requests().last().startsWith("GET /wsspro?")); // the same signed address again
        const auto key = [](const QByteArray &request) {
            return request.mid(request.indexOf("Sec-WebSocket-Key:")).split('\r').first();
        };
        QVERIFY(key(m_server.requests().at(before)) != key(m_server.requests().at(before + 1)));
    }

    void textCutInsideCharacters_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<qsizetype>("fragment");
        QTest::addColumn<qsizetype>("textBytes");
        QTest::addColumn<qsizetype>("piece");
        struct Size {
            const char *name;
            qsizetype fragment, textBytes, piece;
        };
        // 1-byte fragments are written byte by byte; larger ones in pieces that end inside frame headers too.
        const Size sizes[] = {{"1-byte fragments", 1, 180, 1},
                              {"16 KiB fragments", 16 * 1024, 60 * 1024, 1021},
                              {"512 KiB fragments", 512 * 1024, 1200 * 1024, 65537}};
        for (const Size &size : sizes)
            for (int width : {2, 3, 4})
                QTest::addRow("%d-byte characters, %s", width, size.name)
                    << width << size.fragment << size.textBytes << size.piece;
    }
    void textCutInsideCharacters()
    {
        QFETCH(int, width);
        QFETCH(qsizetype, fragment);
        QFETCH(qsizetype, textBytes);
        QFETCH(qsizetype, piece);
        enterRoom();
        const QString text = textOf(width, textBytes);
        QString chat, page, gift;
        const QByteArray chatBytes = cutMessage(chatMessage, text, fragment, &chat);
        const QByteArray pageBytes = cutMessage(historyPage, text, fragment, &page);
        const QByteArray giftBytes = cutMessage(giftBroadcast, text, fragment, &gift);
        QVERIFY(!chatBytes.isEmpty() && !pageBytes.isEmpty() && !giftBytes.isEmpty());

        // A ping between two fragments of the chat is answered at once.
        QByteArray chatFrames = FrameServer::fragmented(chatBytes, fragment);
        const qsizetype secondFragment = FrameServer::frame(0x1, false, chatBytes.left(fragment)).size();
        chatFrames.insert(secondFragment, FrameServer::frame(0x9, true, "beat"));
        m_server.send(chatFrames + FrameServer::fragmented(pageBytes, fragment)
                          + FrameServer::fragmented(giftBytes, fragment),
                      piece);

        WAIT_COMPARE(m_log.calls.filter(QStringLiteral("gift ")).size(), 1);
        QCOMPARE(m_chat.chats.size(), 1);
        QVERIFY(m_chat.chats.first() == chat);
        QCOMPARE(m_chat.pages.size(), 1);
        QVERIFY(m_chat.pages.first().join(QString()) == page);
        QVERIFY(m_log.calls.filter(QStringLiteral("gift ")).first() == QStringLiteral("gift ") + compact(giftOf(gift)));
        bool ponged = false;
        for (const FrameServer::ClientFrame &f : m_server.frames())
            ponged = ponged || (f.opcode == 0xA && f.payload == "beat");
        QVERIFY(ponged);
        // Still in the room: no close, no second opening, no sheet.
        QVERIFY(hub()->connection()->isOpen());
        QCOMPARE(m_log.calls.count(QStringLiteral("connected")), 1);
        QVERIFY(!m_log.calls.contains(QStringLiteral("sheet 与服务器断开连接")));
    }

    void faultyMessageIsALostConnection_data()
    {
        QTest::addColumn<QByteArray>("frames");
        QTest::addColumn<int>("code"); // the close code the client sends
        const QByteArray head =
            "{\"code\":200,\"action\":\"push_message_text\",\"data\":{\"chat_message\":{\"content\":\"";
        const QByteArray tail = "\"}}}";
        const QByteArray zh = QStringLiteral("你好").toUtf8();
        const auto text = [&](const QByteArray &content) {
            return FrameServer::frame(0x1, true, head + content + tail);
        };
        QTest::newRow("overlong form") << text("a\xC0\xAF") << 1007;
        QTest::newRow("overlong three-byte form") << text("\xE0\x80\xAF") << 1007;
        QTest::newRow("lone continuation byte") << text(zh + "\x80" + zh) << 1007;
        QTest::newRow("surrogate") << text("\xED\xA0\x80") << 1007;
        QTest::newRow("character cut at the final fragment")
            << FrameServer::frame(0x1, false, head + zh) + FrameServer::frame(0x0, true, zh.left(2)) << 1007;
        QTest::newRow("larger than the limit in fragments")
            << FrameServer::fragmented(head + QByteArray(VLMSocketConnection::kMaxMessageBytes, 'x') + tail, 512 * 1024)
            << 1009;
        QTest::newRow("4 MiB in 1-byte fragments")
            << inOneByteFragments(head + QByteArray(VLMSocketConnection::kMaxMessageBytes - 200, 'x') + tail) << 1009;
        QTest::newRow("masked frame from the server") << FrameServer::frame(0x1, true, head + "x" + tail, true) << 1002;
        QTest::newRow("reserved bit") << FrameServer::frame(0x1, true, head + "x" + tail, false, 4) << 1002;
        QTest::newRow("fragmented ping") << FrameServer::frame(0x9, false, "beat") << 1002;
        QTest::newRow("close with a 1-byte payload") << FrameServer::frame(0x8, true, "\x03") << 1002;
        QTest::newRow("close with a code no server sends") << FrameServer::closeFrame(1005, {}) << 1002;
        QTest::newRow("close reason not UTF-8") << FrameServer::closeFrame(4000, zh + "\xED\xA0\x80") << 1007;
    }
    void faultyMessageIsALostConnection()
    {
        // The client closes with the code that says why, hands nothing on, and rejoins as after a drop.
        QFETCH(QByteArray, frames);
        QFETCH(int, code);
        enterRoom();
        const qsizetype before = m_server.requests().size();
        const QList<int> codesBefore = m_server.closeCodes();
        m_server.send(frames, 4093);
        WAIT_COMPARE(m_server.closeCodes(), codesBefore + QList<int>{code});
        WAIT_COMPARE(m_log.calls.count(QStringLiteral("connected")), 2);
        QCOMPARE(m_server.requests().size(), before + 1);
        WAIT_VERIFY(!hub()->isRejoining());
        chatGetsThrough(QStringLiteral("在吗"));
        QCOMPARE(m_chat.chats, QStringList{QStringLiteral("在吗")});
        QVERIFY(!m_log.calls.contains(QStringLiteral("sheet 与服务器断开连接")));
    }

    void serverCloseShowsTheSheet_data()
    {
        QTest::addColumn<QList<QByteArray>>("writes");
        QTest::addColumn<qsizetype>("piece");
        QTest::addColumn<int>("answer"); // the code of the client's answer; 0 for none
        QTest::addColumn<QString>("chat"); // a chat written before the close, shown before the sheet
        QTest::newRow("going away, in 1-byte pieces")
            << QList<QByteArray>{FrameServer::closeFrame(1001, "going away")} << qsizetype(1) << 1001 << QString();
        for (const int code : {1000, 1012, 1013, 1014, 3000, 4999})
            QTest::addRow("code %d", code)
                << QList<QByteArray>{FrameServer::closeFrame(code, {})} << qsizetype(0) << code << QString();
        QTest::newRow("no code") << QList<QByteArray>{FrameServer::frame(0x8, true, {})} << qsizetype(0) << 0
                                 << QString();
        // The reason cut between two reads inside a character: where a read ends at 4 KiB, a chat of 4,080 bytes
        // before the close in one write puts that edge inside the reason's third character.
        const QByteArray reason = QStringLiteral("您已在其他设备登录").toUtf8();
        const QByteArray close = FrameServer::closeFrame(4000, reason);
        const QString fill = QString(4080 - chatMessage({}).size(), QLatin1Char('a'));
        QVERIFY(chatMessage(fill).size() == 4080);
        QTest::newRow("Chinese reason after a 4,080-byte chat in one write")
            << QList<QByteArray>{FrameServer::frame(0x1, true, chatMessage(fill)) + close} << qsizetype(0) << 4000
            << fill;
        // Every piece size is played at the socket's level; here the smallest ones.
        for (qsizetype piece = 1; piece <= 3; ++piece)
            QTest::addRow("Chinese reason in pieces of %lld", qlonglong(piece))
                << QList<QByteArray>{close} << piece << 4000 << QString();
    }
    void serverCloseShowsTheSheet()
    {
        QFETCH(QList<QByteArray>, writes);
        QFETCH(qsizetype, piece);
        QFETCH(int, answer);
        QFETCH(QString, chat);
        enterRoom();
        const qsizetype before = m_server.requests().size();
        const QList<int> codesBefore = m_server.closeCodes();
        m_server.sendEach(writes, piece);
        WAIT_COMPARE(m_log.calls.count(QStringLiteral("sheet 与服务器断开连接")), 1);
        WAIT_COMPARE(m_server.closeCodes(), codesBefore + QList<int>{answer}); // the close is answered
        QCOMPARE(m_chat.chats, chat.isEmpty() ? QStringList() : QStringList{chat});
        TestSupport::quietWindow(300); // several retry delays: nothing reopens
        QCOMPARE(m_server.requests().size(), before);
        m_presenter->confirmAll();
        QCOMPARE(m_log.calls.count(QStringLiteral("exit")), 1);
    }

    void sendFromAHandlerAfterACloseInTheSameReadIsRefused_data()
    {
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<bool>("byServer");
        QTest::newRow("server close") << FrameServer::closeFrame(1000, {}) << true;
        QTest::newRow("frame the client refuses") << FrameServer::frame(0x1, true, "x", false, 4) << false;
    }
    void sendFromAHandlerAfterACloseInTheSameReadIsRefused()
    {
        // The close comes in the same write as a message: while the message is handed on, the connection is
        // already closing, and what its handler sends is refused, not written.
        QFETCH(QByteArray, after);
        QFETCH(bool, byServer);
        RoomWebSocket socket(VLMSocketConnection::kMaxMessageBytes);
        QList<bool> sent, openDuring;
        QStringList ends;
        connect(&socket, &RoomWebSocket::textMessageReceived, this, [&](const QString &) {
            openDuring.append(socket.isOpen());
            sent.append(socket.sendTextMessage(QStringLiteral("answer")));
        });
        connect(&socket, &RoomWebSocket::closedByServer, this,
                [&](int code, const QString &) { ends.append(QStringLiteral("closed %1").arg(code)); });
        connect(&socket, &RoomWebSocket::failed, this, [&](const QString &) { ends.append(QStringLiteral("failed")); });
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/room").arg(m_server.port())));
        WAIT_VERIFY(socket.isOpen());
        QVERIFY(socket.sendTextMessage(QStringLiteral("before"))); // sent while open
        const qsizetype from = m_server.frames().size();
        const qsizetype closesBefore = m_server.closeCodes().size();
        m_server.send(FrameServer::frame(0x1, true, "hello") + after, 0);
        WAIT_COMPARE(ends.size(), 1);
        QCOMPARE(ends.first(), byServer ? QStringLiteral("closed 1000") : QStringLiteral("failed"));
        QCOMPARE(sent, QList<bool>{false});
        QCOMPARE(openDuring, QList<bool>{false});
        WAIT_COMPARE(m_server.closeCodes().size(), closesBefore + 1);
        for (const FrameServer::ClientFrame &f : m_server.frames().mid(from))
            QVERIFY(f.payload != "answer");
    }

    void deadLinkIsALostConnection_data()
    {
        QTest::addColumn<bool>("stopReading");
        // The server keeps the connection and answers nothing: no pong by the deadline.
        QTest::newRow("server stops answering pings") << false;
        // The server stops reading while it pings: the client's pongs wait, unsent, until nothing more is taken for
        // the stall time or they pass the unsent bound.
        QTest::newRow("server stops reading while it pings") << true;
    }
    void deadLinkIsALostConnection()
    {
        QFETCH(bool, stopReading);
        // The link's watch shortened (scaled as the tests' waits are, so that a busy machine finds no working link
        // dead); the other rule off, so that the row's own rule finds it.
        const int deadlineMs = int(1000 * TestSupport::timeoutScale());
        hub()->setConnectionTiming(stopReading ? linkTiming(0, 0, deadlineMs) : linkTiming(200, deadlineMs, 0));
        enterRoom();
        RoomWebSocket *socket = hub()->connection()->webSocket();
        QVERIFY(socket);
        const QPointer<RoomWebSocket> first(socket);
        qint64 mostUnsent = 0;
        QTimer sampler;
        connect(&sampler, &QTimer::timeout, this, [&] {
            if (first)
                mostUnsent = qMax(mostUnsent, first->unsentBytes());
        });
        sampler.start(1);
        if (stopReading) {
            m_server.stopReading();
            // About 10 MB of pings, more than the system's buffers and the unsent bound together.
            m_server.send(FrameServer::frame(0x9, true, QByteArray(125, 'p')).repeated(80000), 1 << 16);
        } else {
            m_server.stopAnsweringPings();
        }
        WAIT_COMPARE(m_log.calls.count(QStringLiteral("connected")), 2); // found dead, and the room rejoined
        WAIT_VERIFY(!hub()->isRejoining());
        m_server.dropStopped();
        QVERIFY2(mostUnsent <= RoomWebSocket::kMaxUnsentBytes, qPrintable(QString::number(mostUnsent)));
        QVERIFY(!m_log.calls.contains(QStringLiteral("sheet 与服务器断开连接")));
        chatGetsThrough(QStringLiteral("还在吗"));
    }

    void sendsPastTheUnsentBoundAreRefused()
    {
        // A server that reads nothing: the client's sends wait in its buffer up to the bound; the send that would
        // pass it is refused, and the link is reported dead after the call, not from inside it.
        RoomWebSocket socket(VLMSocketConnection::kMaxMessageBytes);
        QString failure;
        connect(&socket, &RoomWebSocket::failed, this, [&failure](const QString &cause) { failure = cause; });
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/room").arg(m_server.port())));
        WAIT_VERIFY(socket.isOpen());
        m_server.stopReading();
        const QString chat(256 * 1024, QLatin1Char('c'));
        int accepted = 0;
        bool refused = false;
        for (int i = 0; i < 200 && !refused; ++i) {
            QCoreApplication::processEvents(); // the system takes what it can meanwhile
            refused = !socket.sendTextMessage(chat);
            accepted += refused ? 0 : 1;
            QVERIFY(socket.unsentBytes() <= RoomWebSocket::kMaxUnsentBytes);
        }
        QVERIFY(refused);
        QVERIFY(accepted > 0);
        QVERIFY(failure.isEmpty()); // not from inside the send
        WAIT_VERIFY(!failure.isEmpty());
        QVERIFY(!socket.isOpen());
        QVERIFY(!socket.sendTextMessage(QStringLiteral("after")));
        m_server.dropStopped();
    }

    void leavingSendsANormalClose_data()
    {
        QTest::addColumn<bool>("serverReads");
        QTest::newRow("server answers") << true;
        QTest::newRow("server reads nothing") << false;
    }
    void leavingSendsANormalClose()
    {
        // The live closes: the server gets a close frame with 1000 before the connection ends; a server that does
        // not answer is given a moment, and the socket goes by itself all the same.
        QFETCH(bool, serverReads);
        enterRoom();
        const QPointer<RoomWebSocket> socket(hub()->connection()->webSocket());
        QVERIFY(socket);
        if (!serverReads)
            m_server.stopReading();
        const QList<int> codesBefore = m_server.closeCodes();
        hub()->closeSocket();
        QVERIFY(!socket.isNull()); // the close frame has not been answered yet
        WAIT_VERIFY(socket.isNull());
        if (serverReads) {
            QCOMPARE(m_server.closeCodes(), codesBefore + QList<int>{1000});
            WAIT_COMPARE(m_server.openConnections(), 0);
        }
        m_server.dropStopped();
        QVERIFY(!m_log.calls.contains(QStringLiteral("sheet 与服务器断开连接")));
    }

    void ownCloseReachesTheServerBeforeTheEnd()
    {
        // The server writes a frame the client refuses and goes on writing: the client's close frame reaches it,
        // and the connection then ends in order, not with a reset that could lose the close.
        RawPeer peer;
        QVERIFY(peer.listen());
        std::atomic<bool> served{false};
        RawPeer::End end = RawPeer::End::TimedOut;
        std::thread server([&] {
            if (peer.acceptUpgrade(TestSupport::timeoutMs())) {
                QByteArray more;
                for (int i = 0; i < 256; ++i)
                    more += FrameServer::frame(0x1, true, QByteArray(4096, 'm'));
                peer.write(FrameServer::frame(0x1, true, "x", false, 4) + more);
                end = peer.readToEnd(TestSupport::timeoutMs());
                peer.closeConnection();
            }
            served = true;
        });
        auto *socket = new RoomWebSocket(VLMSocketConnection::kMaxMessageBytes);
        QString failure;
        connect(socket, &RoomWebSocket::failed, this, [&failure, socket](const QString &cause) {
            failure = cause;
            socket->close(); // let go of, as its owner does
        });
        socket->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/room").arg(peer.port())));
        WAIT_VERIFY(served.load());
        server.join();
        QVERIFY2(failure.contains(QStringLiteral("1002")) && failure.contains(QStringLiteral("reserved bits")),
                 qPrintable(failure));
        QCOMPARE(FrameServer::closeCodesOf(peer.frames()), QList<int>{1002});
        QCOMPARE(end, RawPeer::End::Orderly);
    }

    // The rejoin's join answer comes in one read with the socket's end (the server's close, or a frame the client
    // refuses and closes with 1007), and with it a member's acceptance of the host's invitation. Nothing written then
    // is reported written: the kept paid gift and the host's answer to the acceptance. After the server's close the
    // gift is named in the sheet; after the client's own close the room is rejoined and the gift goes out once then.
    void sendsWhileTheSocketEndsAreNotReportedWritten_data()
    {
        QTest::addColumn<QByteArray>("end");
        QTest::addColumn<bool>("byServer");
        QTest::newRow("server's close") << FrameServer::closeFrame(1000, "bye") << true;
        QTest::newRow("a frame the client refuses (1007)")
            << FrameServer::frame(0x1, true, QByteArray("{\"a\":\"\xC0\xAF\"}")) << false;
    }
    void sendsWhileTheSocketEndsAreNotReportedWritten()
    {
        QFETCH(QByteArray, end);
        QFETCH(bool, byServer);
        AcceptingHost host;
        host.hub = hub();
        hub()->setStageReceiver(&host);
        hub()->setConnectionTiming(fastTiming(TestSupport::timeoutMs(), 600000));
        enterRoom();
        QCOMPARE(hub()->socketSendInviteInteractToUserID(QStringLiteral("10004")), RoomSend::Written);
        m_server.dropNewest();
        WAIT_VERIFY(hub()->connection()->isRetryPending());
        int written = 0; // what the gift panel shows its success on
        QCOMPARE(hub()->socketSendGift(giftOf(QStringLiteral("鲜花")), QStringLiteral("鲜花未送达"),
                                       [&written] { ++written; }),
                 RoomSend::Kept);

        const QJsonObject raw{{QStringLiteral("cmd"), RoomWire::cmdOf(RoomMessage::AgreeInvite)},
                              {QStringLiteral("msg"), QString()}};
        const QByteArray acceptance = json({{QStringLiteral("code"), 200},
                                            {QStringLiteral("action"), QStringLiteral("send_to_room_member")},
                                            {QStringLiteral("from_id"), QStringLiteral("10004")},
                                            {QStringLiteral("data"), QJsonObject{{QStringLiteral("raw"), raw}}}});
        m_server.followJoins(FrameServer::frame(0x1, true, acceptance) + end);
        const qsizetype before = m_server.frames().size();
        VLMSocketConnection::Timing timing = hub()->connection()->timing();
        timing.retryDelayMs = 10;
        hub()->connection()->setTiming(timing);
        hub()->connection()->threeMinConnect();
        WAIT_COMPARE(host.answers.size(), 1);
        QCOMPARE(host.answers.first(), RoomSend::Refused);
        if (byServer) {
            WAIT_COMPARE(m_log.calls.count(QStringLiteral("sheet 与服务器断开连接 鲜花未送达")), 1);
            TestSupport::quietWindow(100);
            QCOMPARE(written, 0);
            QVERIFY(m_log.calls.filter(QRegularExpression(QStringLiteral("^gift "))).isEmpty());
            QVERIFY(!m_server.actionsSent(before).contains(QStringLiteral("send_to_all_room_member")));
        } else {
            WAIT_COMPARE(written, 1);
            QCOMPARE(m_server.closeCodes().last(), 1007);
            QCOMPARE(m_server.actionsSent(before).count(QStringLiteral("send_to_all_room_member")), 1);
            QCOMPARE(m_log.calls.filter(QRegularExpression(QStringLiteral("^gift "))).size(), 1);
            QVERIFY(!m_log.calls.contains(QStringLiteral("sheet 与服务器断开连接 鲜花未送达")));
        }
        QVERIFY(!m_server.actionsSent(before).contains(QStringLiteral("hold_mic")));
        QCOMPARE(host.answers.size(), 1);
    }

    // A message the socket does not take (larger by itself than what the socket holds unsent) is reported so, not
    // written; the room goes on.
    void sendTheSocketDoesNotTakeIsNotReportedWritten()
    {
        enterRoom();
        const qsizetype before = m_server.frames().size();
        const QString huge(RoomWebSocket::kMaxUnsentBytes, QLatin1Char('x'));
        QCOMPARE(hub()->socketSendMsgWith(huge), RoomSend::Refused);
        int written = 0;
        QCOMPARE(hub()->socketSendGift(giftOf(huge), QStringLiteral("礼物未送达"), [&written] { ++written; }),
                 RoomSend::Refused);
        QCOMPARE(written, 0);
        QCOMPARE(hub()->socketSendMsgWith(QStringLiteral("在吗")), RoomSend::Written);
        WAIT_VERIFY(m_server.actionsSent(before).contains(QStringLiteral("push_message_text")));
        QCOMPARE(m_server.actionsSent(before), QStringList{QStringLiteral("push_message_text")});
        QVERIFY(hub()->connection()->isOpen());
    }

    // A room that sends what the client refuses right after every join: the attempts count toward the limit, and
    // the sheet ends it. The same fault once the room has stayed joined a while is rejoined each time.
    void refusedFrameAfterEveryJoin_data()
    {
        QTest::addColumn<int>("faultAfterMs");
        QTest::addColumn<int>("stableJoinMs");
        QTest::addColumn<bool>("givenUp");
        QTest::newRow("soon after each join") << 20 << 60000 << true;
        QTest::newRow("after the room stayed joined") << 150 << 30 << false;
    }
    void refusedFrameAfterEveryJoin()
    {
        QFETCH(int, faultAfterMs);
        QFETCH(int, stableJoinMs);
        QFETCH(bool, givenUp);
        hub()->setConnectionTiming(fastTiming(TestSupport::timeoutMs(), 10, 60000, stableJoinMs));
        const qsizetype before = m_server.requests().size();
        const QList<int> codesBefore = m_server.closeCodes();
        m_server.followJoins(FrameServer::frame(0x1, true, "\xC0\xAF"), faultAfterMs, 1000);
        const auto attempts = [this, before] { return m_server.requests().size() - before; };
        hub()->initSocket();
        if (givenUp) {
            WAIT_COMPARE(m_log.calls.count(QStringLiteral("sheet 与服务器断开连接")), 1);
            QCOMPARE(attempts(), VLMSocketConnection::kLastAttempt);
            QCOMPARE(m_server.closeCodes().mid(codesBefore.size()),
                     QList<int>(VLMSocketConnection::kLastAttempt, 1007));
            TestSupport::quietWindow(200);
            QCOMPARE(attempts(), VLMSocketConnection::kLastAttempt); // nothing reopens behind the sheet
        } else {
            WAIT_VERIFY(attempts() > VLMSocketConnection::kLastAttempt + 2);
            QVERIFY(!m_log.calls.contains(QStringLiteral("sheet 与服务器断开连接")));
        }
        m_server.followJoins({}, 0, 0);
    }

    void secureConnectionVerifiesTheServer_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("opens");
        QTest::newRow("certificate of no trusted authority") << false << "localhost" << false;
        QTest::newRow("certificate for another name") << true << "127.0.0.1" << false;
        QTest::newRow("trusted certificate for the name") << true << "localhost" << true;
    }
    void secureConnectionVerifiesTheServer()
    {
        QFETCH(bool, trusted);
        QFETCH(QString, host);
        QFETCH(bool, opens);
        QTemporaryDir dir;
        const auto certificate = localhostCertificate(dir);
        QVERIFY(certificate);
        QSslConfiguration serverTls = QSslConfiguration::defaultConfiguration();
        serverTls.setLocalCertificate(certificate->first);
        serverTls.setPrivateKey(certificate->second);
        serverTls.setPeerVerifyMode(QSslSocket::VerifyNone);
        FrameServer server(serverTls);
        QVERIFY(server.listen());
        const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
        const auto restore = qScopeGuard([&before] { QSslConfiguration::setDefaultConfiguration(before); });
        if (trusted) {
            QSslConfiguration clientTls = before;
            clientTls.addCaCertificate(certificate->first);
            QSslConfiguration::setDefaultConfiguration(clientTls);
        }

        RoomWebSocket socket(VLMSocketConnection::kMaxMessageBytes);
        QStringList texts;
        QString failure;
        connect(&socket, &RoomWebSocket::textMessageReceived, this, [&texts](const QString &t) { texts << t; });
        connect(&socket, &RoomWebSocket::failed, this, [&failure](const QString &cause) { failure = cause; });
        socket.open(QUrl(QStringLiteral("wss://%1:%2/pro?uasid=10005").arg(host).arg(server.port())));
        WAIT_VERIFY(socket.isOpen() || !failure.isEmpty());
        QCOMPARE(socket.isOpen(), opens);
        if (!opens) {
            QVERIFY(server.requests().isEmpty()); // nothing was sent to an unverified server
            return;
        }
        QCOMPARE(server.requests().size(), 1);
        server.send(FrameServer::fragmented(QStringLiteral("你好").toUtf8(), 1), 1);
        WAIT_COMPARE(texts, QStringList{QStringLiteral("你好")});
    }

    void plainWebSocketOnlyOnThisMachine()
    {
        RoomWebSocket socket(VLMSocketConnection::kMaxMessageBytes);
        QString failure;
        connect(&socket, &RoomWebSocket::failed, this, [&failure](const QString &cause) { failure = cause; });
        socket.open(QUrl(QStringLiteral("ws://ws.example.com/wsspro")));
        WAIT_VERIFY(!failure.isEmpty()); // refused before any name is looked up
        QVERIFY(!socket.isOpen());
    }

    void acceptValue()
    {
        // The example of the WebSocket standard.
        QCOMPARE(RoomWebSocket::acceptFor("dGhlIHNhbXBsZSBub25jZQ=="), QByteArray("s3pPLMBiTxaQ9kYGzzhZRbK+xOo="));
    }
};

QTEST_MAIN(TestFraming)
#include "tst_framing.moc"
