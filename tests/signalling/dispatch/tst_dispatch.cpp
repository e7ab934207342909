// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// Received room messages, sent by the stand-in's room server to a joined client over a real socket, and where the
// hub hands each of them: the delegate, the panels, alerts, or nowhere (unknown, malformed or from a sender who may
// not send it).
#include "RoomTestKit.h"
#include "TestWaits.h"

#include "core/models/ServerText.h"
#include "signalling/hub/RoomFrameReader.h"

#include <QLoggingCategory>

using namespace roomtest;

namespace {

// Chat frame that deliver() sends behind the frames under test. Its "chat sentinel" log entry
// shows that the client has worked through what came before, which is how a row expecting no calls
// can finish without a fixed pause.
const QString kSentinel =
    QStringLiteral(R"({"code":200,"action":"push_message_text","data":{"chat_message":{"content":"sentinel"}}})");

// Fills a room frame in two steps: the code first, then the four texts in one multi-argument arg()
// call, so a "%1" inside data or message is not replaced in turn. from and data go in as raw JSON:
// "10004" becomes a number, "{}" an object, and text needs its own quotes. message is put between
// quotes unescaped, so it must not hold quotes or backslashes.
QString frame(const QString &action, const QString &from, const QString &data, int code = 200,
              const QString &message = QString())
{
    return QStringLiteral(R"({"code":%1,"action":"%2","from_id":%3,"data":%4,"message":"%5"})")
        .arg(code)
        .arg(action, from, data, message);
}

} // namespace

class TestDispatch : public QObject {
    Q_OBJECT
private:
    standin::Standin m_standin;
    standin::StandinRoom *m_room = nullptr;
    // Shared by the recorders, which are built on a reference to it; it is declared before them
    // and so outlives them.
    CallLog m_log;
    // Not owned: the hub takes the presenter over, so this pointer is good just as long as the
    // current hub and makeHub() must set it anew.
    RecordingPresenter *m_presenter = nullptr;
    std::unique_ptr<RecordingDelegate> m_delegate;
    std::unique_ptr<RecordingPanels> m_panels;
    std::unique_ptr<RecordingWall> m_wall;
    std::unique_ptr<RecordingContent> m_content;
    QString m_user;
    UserSession m_session;
    LiveContext m_live;
    // Declared last, so it is destroyed first, while the receivers, session and live context it
    // was given still exist.
    std::unique_ptr<VLMSocketManage> m_hub;
    VLMSocketManage *hub() { return m_hub.get(); }

    // A hub of its own for each live: the recording presenter, fast timing and the recording receivers.
    void makeHub()
    {
        // The assignment destroys the previous hub and with it the presenter that m_presenter
        // pointed to. Receivers and signal connections belong to one hub, so they are set again
        // below.
        m_hub = std::make_unique<VLMSocketManage>(m_live, m_session);
        auto presenter = std::make_unique<RecordingPresenter>(m_log);
        // Taken before the move, as the unique_ptr is empty afterwards.
        m_presenter = presenter.get();
        hub()->setAlertPresenter(std::move(presenter));
        hub()->setConnectionTiming(fastTiming());
        hub()->setOnlineUserReceiver(m_panels.get());
        hub()->setLiveDisplayReceiver(m_wall.get());
        hub()->setChatReceiver(m_content.get());
        hub()->setSlideShowReceiver(m_content.get());
        hub()->setSlideListReceiver(m_content.get());
        hub()->setMenuReceiver(m_content.get());
        hub()->setStageReceiver(m_content.get());
        m_delegate->hub = hub();
        // The signal is logged like a receiver call, so rows can check where it falls among the
        // others. The connection ends with the hub, hence a new one here.
        connect(hub(), &VLMSocketManage::UserStatusChange, this,
                [this](const VLMOnlineUserModel &m) { m_log.add(QStringLiteral("UserStatusChange ") + m.uasid); });
    }

    // Joins live 501 as the user and waits until the first join's pulls are answered.
    void joinAs(const QString &user, bool cloud = true)
    {
        // Replaces the hub that init() has just made, so a test may join twice, as different
        // users, and start with fresh hub state both times.
        makeHub();
        m_room->reset();
        signIn(m_standin, m_session, m_live, user, cloud);
        m_user = user;
        m_log.calls.clear();
        // The delegate is set before initSocket(), because the wait below depends on calls logged
        // during the join.
        hub()->setDelegate(m_delegate.get());
        hub()->initSocket();
        // An empty chat history is the sign that the join is through. Clearing the log before this
        // point would let late join answers slip into the result of the first deliver().
        WAIT_VERIFY(m_log.calls.contains(QStringLiteral("chatList 0")));
        m_log.calls.clear();
    }
    // Sends the frames to the joined client; returns what they caused once they all have been handled.
    QStringList deliver(const QStringList &frames)
    {
        for (const QString &f : frames)
            m_room->sendRaw(m_user, f.toUtf8());
        // Must go last and over the same connection: the method relies on frames being handled in
        // the order they were sent.
        m_room->sendRaw(m_user, kSentinel.toUtf8());
        // On a timeout the returned text matches no expected list, so a row that expects no calls
        // fails too instead of passing because nothing arrived.
        if (!QTest::qWaitFor([&] { return m_log.calls.contains(QStringLiteral("chat sentinel")); },
                             TestSupport::timeoutMs()))
            return {QStringLiteral("timed out")};
        // The calls are copied before the log is emptied, so the next deliver() in the same test
        // reports just its own calls.
        QStringList calls = m_log.calls;
        calls.removeAll(QStringLiteral("chat sentinel"));
        m_log.calls.clear();
        return calls;
    }

private slots:
    void initTestCase()
    {
        m_room = startRoomStandin(m_standin);
        // A failed check here makes Qt Test skip the test functions, so they can use m_room
        // without a null check.
        QVERIFY(m_room);
        m_delegate = std::make_unique<RecordingDelegate>(m_log);
        m_panels = std::make_unique<RecordingPanels>(m_log);
        m_wall = std::make_unique<RecordingWall>(m_log);
        m_content = std::make_unique<RecordingContent>(m_log);
    }
    // The hub holds plain pointers to the receivers, so it goes first.
    void cleanupTestCase() { m_hub.reset(); }
    // Runs before each test function and each data row. Tests that don't call joinAs(), such as
    // the refused join, work on this hub.
    void init() { makeHub(); }

    void dispatch_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<QStringList>("calls");
        // The rows use a fixed cast: 10005 is the viewer, 10001 the host, 10002 the compere, 10003
        // a speaker and 10004 a plain member. Who sends a frame often decides whether it has any
        // effect.
        const QString viewer = QLatin1String(kViewer);
        const QString host = QLatin1String(kHost);
        // The expected calls are compared as a whole list, so order and repetition count. cloud
        // picks the stage path and is true unless a row says otherwise.
        auto row = [](const char *name, const QString &user, const QStringList &frames, const QStringList &calls,
                      bool cloud = true) { QTest::newRow(name) << user << cloud << frames << calls; };

        // ---- members and stage states
        row("member offline", viewer,
            {frame("room_member_offline", "10004", R"({"room_member_offline":{"uasid":10004,"platform":"osx"}})")},
            {"userOffline 10004", "removeUser 10004", "removeTiles 10004"});
        // The status numbers in these rows follow the member's state: 2 for a raised hand, 4 for
        // invited, 3 for on stage and 1 once that has ended.
        row("hand raised by another", viewer,
            {frame("grab_mic", "10004", R"({"grab_mic_success":10004,"grab_mic_member":10004})")}, {"status 10004 2"});
        // The own id is reported twice, once for each of the two fields, while the same pair for
        // another member gives one call. The id as text counts the same as the number.
        row("own hand raised", viewer,
            {frame("grab_mic", "10005", R"({"grab_mic_success":"10005","grab_mic_member":10005})")},
            {"status 10005 2", "status 10005 2"});
        row("hand lowered", viewer,
            {frame("grab_mic_cancel", "10004", R"({"grab_mic_cancel_success":10004,"grab_mic_cancel_member":10004})")},
            {"status 10004 1"});
        row("hands list", viewer,
            {frame("grab_mic_members", "10005", R"({"grab_mic_members":[{"uasid":7},{"uasid":"8"}]})")},
            {"status 7 2", "status 8 2"});
        row("invited list", viewer, {frame("invite_mic_members", "10005", R"({"invite_mic_members":[{"uasid":7}]})")},
            {"status 7 4"});
        // The list names just 10004; the host's entry is added by the hub and comes after the
        // listed members.
        row("on stage, cloud path adds the host", viewer,
            {frame("hold_mic_members", "10005", R"({"hold_mic_members":[{"uasid":10004}]})")},
            {"status 10004 3", "status 10001 3"});
        // With cloud false the host is not added and a tile is made for the listed member,
        // starting with camera closed and muted.
        row("on stage, older path makes tiles", viewer,
            {frame("hold_mic_members", "10005", R"({"hold_mic_members":[{"uasid":10004}]})")},
            {"status 10004 3", "tile 10004 cam_closed=1 muted=1"}, false);
        row("invitation seen by others", viewer, {frame("invite_mic", "10001", R"({"invite_mic_success":10004})")},
            {"status 10004 4"});
        // The same frame as in the row before, but received by the member who sent the invitation:
        // besides the status, the delegate hears that the invitation is up.
        row("own invitation confirmed", host, {frame("invite_mic", "10001", R"({"invite_mic_success":10004})")},
            {"status 10004 4", "inviteUp 10004"});
        row("invitation withdrawn", viewer,
            {frame("invite_mic_cancel", "10001", R"({"invite_mic_cancel_success":10004})")}, {"status 10004 1"});
        row("on stage granted", viewer,
            {frame("hold_mic", "10001", R"({"hold_mic_success":10004,"hold_mic_granted":10004})")},
            {"status 10004 3", "status 10004 3", "menu"});
        row("stage time ended", viewer, {frame("hold_mic_suspend", "10001", R"({"hold_mic_suspend_success":10004})")},
            {"status 10004 1", "removeTiles 10004"});
        // Leaving also ends the member's speaking state, which the end of stage time in the row
        // above does not do.
        row("left the stage", viewer, {frame("hold_mic_cancel", "10004", R"({"hold_mic_cancel_member":10004})")},
            {"status 10004 1", "removeTiles 10004", "isSpeaking 10004 0"});
        row("left the stage, host reloads", host,
            {frame("hold_mic_cancel", "10004", R"({"hold_mic_cancel_member":10004})")},
            {"status 10004 1", "removeTiles 10004", "isSpeaking 10004 0", "updataList"});
        row("recovery answer", viewer, {frame("hold_mic_recovery", "10005", "{}")}, {});

        // ---- layout, slides and presenter
        const QString pptFromHost =
            frame("push_layout_sync", "10001",
                  R"({"layout_sync_data":{"layout":"ppt","ppt_folder_speak":{"folder_id":9,"speak_id":10001}}})");
        row("slides pushed by the host", viewer, {pptFromHost}, {"layout 1", "answerLayout", "isSpeaking 10001 1"});
        // A quiz layout opens the quiz side through answerLayout and leaves the slides or wall
        // layout as it is, so no "layout" call is expected.
        row("quiz layout", viewer,
            {frame("push_layout_sync", "10002", R"({"layout_sync_data":{"layout":"livequestion"}})")},
            {"answerLayout"});
        row("layout from a plain member is ignored", viewer,
            {frame("push_layout_sync", "10004", R"({"layout_sync_data":{"layout":"ppt"}})")}, {});
        // A speaker switches the layout but steers no quiz window.
        row("layout from a speaker", viewer,
            {frame("push_layout_sync", "10003", R"({"layout_sync_data":{"layout":"normal"}})")},
            {"layout 0", "isSpeaking 10003 0"});
        row("quiz layout from a speaker", viewer,
            {frame("push_layout_sync", "10003", R"({"layout_sync_data":{"layout":"livequestion"}})")}, {});
        row("pulled layout", viewer,
            {frame("pull_layout_sync", "10005", R"({"layout_sync_data":{"layout":"normal"}})")},
            {"layout 0", "answerLayout"});
        row("pulled layout not an object", viewer,
            {frame("pull_layout_sync", "10005", R"({"layout_sync_data":"ppt"})")}, {});
        // Two frames are needed: the page is accepted because its sender is the presenter named by
        // the first. The next row sends the same page from 10004 and gets just the calls of the
        // first frame.
        row("page from the presenter", viewer,
            {pptFromHost, frame("push_media_sync", "10001", R"({"media_sync_data":{"page_filepath":"p/1.png"}})")},
            {"layout 1", "answerLayout", "isSpeaking 10001 1", R"(slideCurrent {"page_filepath":"p/1.png"})"});
        row("page from another member is ignored", viewer,
            {pptFromHost, frame("push_media_sync", "10004", R"({"media_sync_data":{"page_filepath":"p/1.png"}})")},
            {"layout 1", "answerLayout", "isSpeaking 10001 1"});
        row("last page", viewer, {frame("pull_media_sync", "10005", R"({"media_sync_data":{"page_fileid":"3"}})")},
            {R"(slideCurrent {"page_fileid":"3"})"});
        // The presenter gets the last page through slideLast, after a list reload, where a viewer
        // gets slideCurrent.
        row("last page for the presenter", host,
            {pptFromHost, frame("pull_media_sync", "10001", R"({"media_sync_data":{"page_fileid":3}})")},
            {"layout 1", "answerLayout", "isSpeaking 10001 1", "updataList", R"(slideLast {"page_fileid":3})"});
        // A file id of 0 stands for no page and is reported as slideNone, not as a page with id 0.
        row("no page yet", viewer, {frame("pull_media_sync", "10005", R"({"media_sync_data":{"page_fileid":0}})")},
            {"slideNone"});

        // ---- speaker role
        row("made a speaker by the host", viewer,
            {frame("push_speaker_sync", "10001", R"({"speaker_member":{"target":10005,"role":"liveguest"}})")},
            {"isSpeaker 10005 1", "menu", "slideButtons", "UserStatusChange 10005"});
        row("another made a speaker", viewer,
            {frame("push_speaker_sync", "10002", R"({"speaker_member":{"target":10004,"role":"guest"}})")},
            {"isSpeaker 10004 0"});
        // The host sent this change, so the copy that comes back is dropped.
        row("own speaker echo", host,
            {frame("push_speaker_sync", "10001", R"({"speaker_member":{"target":10004,"role":"liveguest"}})")}, {});
        row("speaker change from a plain member", viewer,
            {frame("push_speaker_sync", "10004", R"({"speaker_member":{"target":10005,"role":"liveguest"}})")}, {});

        // ---- chat, devices, statistics
        row("chat", viewer, {frame("push_message_text", "10004", R"({"chat_message":{"id":1,"content":"你好"}})")},
            {"chat 你好"});
        row("chat history", viewer,
            {frame("pull_history_message", "10005", R"({"chat_message_list":[{"id":1},{"id":2}]})")}, {"chatList 2"});
        row("devices", viewer,
            {frame("push_live_status", "10004",
                   R"({"push_live_status_data":{"device_info":{"mic_in_use":"normal"}}})")},
            {R"(device 10004 {"mic_in_use":"normal"})"});
        row("survey statistics", viewer, {frame("pull_live_survey_statistics", "10005", R"({"statistics":[]})")},
            {"statistics"});

        // ---- peer commands
        auto peer = [](const QString &from, const QString &raw) {
            return frame("send_to_room_member", from, QStringLiteral(R"({"raw":%1})").arg(raw));
        };
        auto all = [](const QString &from, const QString &raw) {
            return frame("send_to_all_room_member", from, QStringLiteral(R"({"raw":%1})").arg(raw));
        };
        row("mute from the host", viewer, {peer("10001", R"({"cmd":3001})")}, {"peer 3001 from 10001"});
        row("mute from a member is ignored", viewer, {peer("10004", R"({"cmd":3001})")}, {});
        row("camera on from a member is ignored", viewer, {peer("10004", R"({"cmd":3004})")}, {});
        row("invitation from the compere", viewer, {peer("10002", R"({"cmd":2049,"msg":"李主持 邀请您参与视频互动"})")},
            {"peer 2049 from 10002 李主持 邀请您参与视频互动"});
        row("invitation from a member is ignored", viewer, {peer("10004", R"({"cmd":2049,"msg":"x"})")}, {});
        row("stage end from the host", viewer, {peer("10001", R"({"cmd":2050,"msg":"m"})")},
            {"peer 2050 from 10001 m"});
        row("withdrawal from a member is ignored", viewer, {peer("10004", R"({"cmd":2057})")}, {});
        // The host has invited nobody in this row, so the acceptance has nothing to answer.
        // acceptanceCountsOnceFromTheInvited() covers the case with an invitation.
        row("uninvited acceptance is ignored", host, {peer("10004", R"({"cmd":2051})")}, {});
        // An empty list shows just that no receiver was called. stageEndAnsweredOnlyByHost()
        // checks that nothing is sent to the server either.
        row("stage end on a viewer's side", viewer, {peer("10004", R"({"cmd":2100})")}, {});
        row("unknown command", viewer, {peer("10001", R"({"cmd":1234})")}, {});
        row("surveys from the host", viewer, {all("10001", R"({"cmd":3006,"items":[{"id":1}]})")},
            {R"(surveys [{"id":1}])"});
        row("own surveys echo", host, {all("10001", R"({"cmd":3006,"items":[]})")}, {});
        row("surveys from a member are ignored", viewer, {all("10004", R"({"cmd":3006,"items":[]})")}, {});
        row("gift from another", viewer, {all("10004", R"({"cmd":3009,"data":{"gift_id":1}})")},
            {R"(gift {"gift_id":1})"});
        row("own gift echo", viewer, {all("10005", R"({"cmd":3009,"data":{"gift_id":1}})")}, {});
        // Names written as numbers keep the text they came as (escaped keys and nesting are read as the parser does).
        row("gift names sent as numbers", viewer,
            {frame("send_to_all_room_member", "10004",
                   "{\"raw\":{\"x\":[{\"giftName\":1},\"}\"],\"cmd\":3009,\"data\":{\"gift\\u004eame\":1e308,"
                   "\"userName\" : 123456789012345678901234,\"giftType\":1.0}}}")},
            {R"(gift {"giftName":"1e308","giftType":1,"userName":"123456789012345678901234"})"});

        // ---- refusals
        row("pushed out", viewer, {frame("anything", "10005", "{}", 301, "您已被移出房间")}, {"alert 您已被移出房间"});
        // The first refusal has its alert; the two after it, even with another action and code,
        // must not stack further alerts on top.
        row("pushed out again and again", viewer,
            {frame("anything", "10005", "{}", 301, "您已被移出房间"), frame("kick", "10005", "{}", 301, "再次"),
             frame("join_room", "10005", "{}", 403, "禁止进入")},
            {"alert 您已被移出房间"});
        row("join forbidden", viewer, {frame("join_room", "10005", "{}", 403, "禁止进入")}, {"alert 禁止进入"});
        row("invitation forbidden", viewer, {frame("invite_mic", "10005", "{}", 403, "没有权限")}, {"alert 没有权限"});
        // A 403 is shown for joining and for inviting, as in the rows above, but stays silent for
        // a raised hand.
        row("other 403", viewer, {frame("grab_mic", "10005", "{}", 403, "没有权限")}, {});
        row("401", viewer, {frame("join_room", "10005", "{}", 401, "x")}, {});
        // A failed join shows a fixed text in place of the server's "x"; for other actions the
        // server's own message is shown.
        row("join failed", viewer, {frame("join_room", "10005", "{}", 500, "x")}, {"alert 加入房间失败，请稍后再试"});
        row("other failure", viewer, {frame("push_message_text", "10005", "{}", 500, "发送失败")}, {"alert 发送失败"});
        // Codes between 200 and 400 are no failures by themselves: 302 passes silently, while 301
        // above means pushed out.
        row("below 400", viewer, {frame("join_room", "10005", "{}", 302, "x")}, {});
        // Server texts: a message that is no text shows no empty alert; a long one is cut.
        row("invitation forbidden without text", viewer,
            {R"({"code":403,"action":"invite_mic","data":{},"message":{"a":1}})",
             R"({"code":500,"action":"grab_mic","data":{},"message":"   "})"},
            {});
        // There is no text to show and so no alert to confirm; the live is left at once.
        row("pushed out without text", viewer, {R"({"code":301,"action":"kick","data":{},"message":5})"}, {"exit"});
        row("join forbidden without text", viewer, {R"({"code":403,"action":"join_room","data":{}})"},
            {"alert 加入房间失败，请稍后再试"});
        // The result is kMaxShownChars long in total: one character less of the text, then the
        // ellipsis U+2026.
        row("long text is cut", viewer,
            {frame("push_message_text", "10005", "{}", 500, QString(100000, QLatin1Char('x')))},
            {QStringLiteral("alert ") + QString(ServerText::kMaxShownChars - 1, QLatin1Char('x')) + QChar(0x2026)});

        // ---- codes and commands are exact integers
        const QString chat = R"({"chat_message":{"content":"c"}})";
        // 4294967496 is 2^32 + 200, so cutting it to 32 bits would give 200 and let the chat
        // through. Read as a large code it would be a failure and show "m". Neither may happen.
        row("code beyond int is no code", viewer,
            {QStringLiteral(R"({"code":4294967496,"action":"push_message_text","data":%1,"message":"m"})").arg(chat)},
            {});
        // Truncating 200.9 would give 200, and 1e19 lies beyond a signed 64-bit integer, so
        // converting it without a range check would have no defined result.
        row("fractional code is no code", viewer,
            {QStringLiteral(R"({"code":200.9,"action":"push_message_text","data":%1})").arg(chat),
             QStringLiteral(R"({"code":1e19,"action":"push_message_text","data":%1})").arg(chat)},
            {});
        row("integral double code", viewer,
            {QStringLiteral(R"({"code":200.0,"action":"push_message_text","data":%1})").arg(chat)}, {"chat c"});
        // The same rule for commands, sent by the host so that the sender is no reason to drop
        // them. 4294970297 is 2^32 + 3001, which would become the mute command if cut to 32 bits.
        row("fractional command is no command", viewer,
            {peer("10001", R"({"cmd":3003.7})"), peer("10001", R"({"cmd":1e19})"), peer("10001", R"({"cmd":"3001.5"})"),
             peer("10001", R"({"cmd":4294970297})")},
            {});

        // ---- members without a usable id are dropped
        row("joining members without an id", viewer,
            {frame("join_room", "10004", R"({"room_member_join":{"uasid":-5}})"),
             frame("join_room", "10004", R"({"room_member_join":{"uasid":""}})"),
             frame("join_room", "10004", R"({"room_member_join":{"uasid":1e300}})"),
             frame("join_room", "10004", R"({"room_member_join":{"nickname":"x"}})")},
            {});
        // Bad entries are dropped one by one without losing the list: 7 and "0008" remain, in one
        // call, and the text id keeps its leading zeros.
        row("member list keeps valid ids", viewer,
            {frame(
                "join_room", "10005",
                R"({"room_member_list":[{"uasid":-5},{"uasid":""},{"uasid":1e300},{"uasid":12.5},{"uasid":7},{"uasid":"0008"}]})")},
            {"addUsers 7,0008"});
        row("offline member without an id", viewer,
            {frame("room_member_offline", "10004", R"({"room_member_offline":{"uasid":0}})")}, {});
        // 9007199254740993 is 2^53 + 1, which a double rounds to 9007199254740992, so the expected
        // text shows that the id was not read through a double.
        row("id above 2^53 kept exact", viewer,
            {frame("join_room", "10004", R"({"room_member_join":{"uasid":9007199254740993}})")},
            {"userJoin 9007199254740993", "addUser 9007199254740993 online=1"});

        // ---- malformed frames
        row("not JSON", viewer, {"not json", "{\"code\":200,", "ping"}, {});
        row("array", viewer, {"[1,2,3]"}, {});
        row("action of the wrong type", viewer, {R"({"code":200,"action":5,"data":{}})"}, {});
        row("code of the wrong type", viewer, {R"({"code":{"a":1},"action":"join_room"})"}, {});
        row("data of the wrong type", viewer, {R"({"code":200,"action":"grab_mic","data":[1]})"}, {});
        row("member of the wrong type", viewer,
            {frame("grab_mic", "10004", R"({"grab_mic_member":{"x":1},"grab_mic_success":[1]})"),
             frame("room_member_offline", "10004", R"({"room_member_offline":[1]})"),
             frame("invite_mic", "{}", R"({"invite_mic_success":true})")},
            {});
        // The entries of the second list are unusable, yet the host is still added on the cloud
        // path, as for an empty list.
        row("lists of the wrong type", viewer,
            {frame("grab_mic_members", "10005", R"({"grab_mic_members":"x"})"),
             frame("hold_mic_members", "10005", R"({"hold_mic_members":[1,"a",null]})")},
            {"status 10001 3"});
        // A command that is no number is dropped, but a survey command whose items are no list
        // still reaches the receiver, with an empty list.
        row("peer command of the wrong type", viewer,
            {frame("send_to_room_member", "10001", R"({"raw":"x"})"),
             frame("send_to_room_member", "10001", R"({"raw":{"cmd":"abc"}})"),
             frame("send_to_all_room_member", "10001", R"({"raw":{"cmd":3006,"items":"x"}})")},
            {"surveys []"});
        row("unknown action", viewer, {frame("push_share_sync", "10004", "{}"), frame("whatever", "1", "{}")}, {});
    }
    // Each row joins anew, so presenter, invitations and refusals left in the hub by one row don't
    // affect the next.
    void dispatch()
    {
        QFETCH(QString, user);
        QFETCH(bool, cloud);
        QFETCH(QStringList, frames);
        QFETCH(QStringList, calls);
        joinAs(user, cloud);
        QCOMPARE(deliver(frames), calls);
    }

    // Leaving waits for the user to confirm the alert and happens once for a session. joinAs()
    // can't be used, as its wait for the chat history needs a join that succeeds.
    void refusedJoinLeavesTheLiveOnce()
    {
        m_room->failNextJoin(500, QStringLiteral("busy"));
        m_log.calls.clear();
        signIn(m_standin, m_session, m_live, QLatin1String(kViewer));
        // deliver() addresses its frames by m_user, which joinAs() would otherwise have set.
        m_user = QLatin1String(kViewer);
        hub()->setDelegate(m_delegate.get());
        hub()->initSocket();
        WAIT_VERIFY(m_log.calls.contains(QStringLiteral("alert 加入房间失败，请稍后再试")));
        // Checked before confirmAll(): the alert alone must not leave the live.
        QVERIFY(!m_log.calls.contains(QStringLiteral("exit")));
        m_presenter->confirmAll();
        QCOMPARE(m_log.calls.count(QStringLiteral("exit")), 1);
        // A later refusal in the same session does not leave a second time.
        m_log.calls.clear();
        // The alert still appears, so the refusal was handled; only the second exit is held back.
        QCOMPARE(deliver({frame("anything", "10005", "{}", 301, "x")}), QStringList{"alert x"});
        m_presenter->confirmAll();
        QCOMPARE(m_log.calls.count(QStringLiteral("exit")), 0);
    }

    void acceptanceCountsOnceFromTheInvited()
    {
        joinAs(QLatin1String(kHost));
        QCOMPARE(hub()->socketSendInviteInteractToUserID(QStringLiteral("10004")), RoomSend::Written);
        const QString accept = frame("send_to_room_member", "10004", R"({"raw":{"cmd":2051,"msg":"m"}})");
        // The first acceptance uses the invitation up, so the identical second one finds none and
        // is dropped.
        QCOMPARE(deliver({accept, accept}), QStringList{"peer 2051 from 10004 m"});
        // A withdrawn invitation takes no answer.
        QCOMPARE(hub()->socketSendInviteInteractToUserID(QStringLiteral("10004")), RoomSend::Written);
        QCOMPARE(hub()->socketSendCancelInviteToUserID(QStringLiteral("10004")), RoomSend::Written);
        QCOMPARE(deliver({frame("send_to_room_member", "10004", R"({"raw":{"cmd":2052}})")}), QStringList{});
    }

    void stageEndAnsweredOnlyByHost()
    {
        const QString end = frame("send_to_room_member", "10004", R"({"raw":{"cmd":2100}})");
        joinAs(QLatin1String(kViewer));
        // The result is of no interest here; the test looks at what the hub sends, not at the
        // calls it makes.
        deliver({end});
        TestSupport::quietWindow(50);
        QCOMPARE(m_room->framesOf(QLatin1String(kViewer), QStringLiteral("hold_mic_suspend")).size(), 0);
        joinAs(QLatin1String(kHost));
        deliver({end});
        WAIT_COMPARE(m_room->framesOf(QLatin1String(kHost), QStringLiteral("hold_mic_suspend")).size(), 1);
        const QJsonObject sent =
            m_room->framesOf(QLatin1String(kHost), QStringLiteral("hold_mic_suspend")).first().object;
        // The target must be the member whose command came in, not the host who sends the request.
        QCOMPARE(sent.value(QStringLiteral("params")).toObject().value(QStringLiteral("target")).toString(),
                 QStringLiteral("10004"));
        // Read from m_log, since deliver() returns what came up to the sentinel and the answer to
        // the hub's own request is a later frame.
        WAIT_COMPARE(m_log.calls, (QStringList{"status 10004 1", "removeTiles 10004"})); // the server's answer
    }

    void layoutIdsClearedOnlyByPush()
    {
        joinAs(QLatin1String(kViewer));
        // Sets all three values, so the later steps can tell a kept value from one that was never
        // there.
        deliver(
            {frame("push_layout_sync", "10001",
                   R"({"layout_sync_data":{"layout":"ppt","ppt_folder_speak":{"folder_id":9,"speak_id":10001}}})")});
        QVERIFY(hub()->currentLayout() == RoomLayout::Slides);
        QCOMPARE(hub()->currentSpeakID(), QStringLiteral("10001"));
        QCOMPARE(hub()->currentFolderID(), QStringLiteral("9"));
        deliver({frame("pull_layout_sync", "10005", R"({"layout_sync_data":{"layout":"normal"}})")});
        QVERIFY(hub()->currentLayout() == RoomLayout::Wall);
        QCOMPARE(hub()->currentSpeakID(), QStringLiteral("10001")); // a pull without presenter keeps it
        deliver({frame("push_layout_sync", "10001", R"({"layout_sync_data":{"layout":"livequestion"}})")});
        // The quiz push leaves the layout at Wall but still clears the presenter and folder below.
        QVERIFY(hub()->currentLayout() == RoomLayout::Wall);
        QCOMPARE(hub()->currentSpeakID(), QString()); // a push without presenter clears it
        QCOMPARE(hub()->currentFolderID(), QString());
        // The server's confirmation takes precedence over the pushed data.
        deliver({frame("push_layout_sync", "10001",
                       R"({"layout_sync_data":{"layout":"normal"},
                           "layout_sync_success":{"layout":"ppt","ppt_folder_speak":{"folder_id":"4","speak_id":"10003"}}})")});
        QVERIFY(hub()->currentLayout() == RoomLayout::Slides);
        QCOMPARE(hub()->currentSpeakID(), QStringLiteral("10003"));
    }

    // Speakers are matched by the value of their id, not its spelling, so "0012" and 12 are one
    // member. Otherwise a repeated push would add duplicates, and a removal under the other
    // spelling would leave the old entry behind.
    void speakerListHoldsEachMemberOnce()
    {
        joinAs(QLatin1String(kViewer));
        const LiveContext &live = m_live;
        VLMOnlineUserModel member;
        member.uasid = QStringLiteral("12");
        const QString make =
            frame("push_speaker_sync", "10001", R"({"speaker_member":{"target":"0012","role":"liveguest"}})");
        // The same member three times in two spellings must add one entry, taking the list from
        // one to two.
        deliver({make, make,
                 frame("push_speaker_sync", "10001", R"({"speaker_member":{"target":12,"role":"liveguest"}})")});
        QCOMPARE(live.liveInfo()->speak.size(), 2); // the demo speaker and "0012"
        QVERIFY(live.isSpeakerWithModel(member)); // "0012" is 12 for every check
        // Removes with 12 what was added as "0012".
        deliver({frame("push_speaker_sync", "10001", R"({"speaker_member":{"target":12,"role":"guest"}})")});
        QVERIFY(!live.isSpeakerWithModel(member));
        QCOMPARE(live.liveInfo()->speak.size(), 1);
        // A target that names nobody changes nothing.
        QCOMPARE(
            deliver({frame("push_speaker_sync", "10001", R"({"speaker_member":{"target":-3,"role":"liveguest"}})")}),
            QStringList{});
        QCOMPARE(live.liveInfo()->speak.size(), 1);
    }

    void idsAboveDoublePrecisionAreNotConfused()
    {
        // A host whose id is 2^53: 2^53 + 1 reads as the same double, but is another member.
        joinAs(QLatin1String(kViewer));
        // The live is copied, changed and set again. first() needs a host in the list, which the
        // demo live has.
        LiveDetailModel live = *m_live.liveInfo();
        live.zhubo.first()._id = QStringLiteral("9007199254740992");
        m_live.setLiveInfo(live, m_user);
        const QString mute = R"({"raw":{"cmd":3001}})";
        // Were ids compared as doubles, this sender would pass for the host and the mute would be
        // carried out.
        QCOMPARE(deliver({frame("send_to_room_member", "9007199254740993", mute)}), QStringList{});
        QCOMPARE(deliver({frame("send_to_room_member", "9007199254740992", mute)}),
                 QStringList{"peer 3001 from 9007199254740992"});
    }

    // The viewer's own role follows the same list: isSpeaker() turns true and false with the
    // entry. The compere may undo what the host set, and "10005" as text finds the entry made from
    // the number.
    void speakerListFollowsSpeakerSync()
    {
        joinAs(QLatin1String(kViewer));
        deliver({frame("push_speaker_sync", "10001", R"({"speaker_member":{"target":10005,"role":"liveguest"}})")});
        QVERIFY(m_live.isSpeaker());
        QCOMPARE(m_live.liveInfo()->speak.size(), 2);
        deliver({frame("push_speaker_sync", "10002", R"({"speaker_member":{"target":"10005","role":"guest"}})")});
        QVERIFY(!m_live.isSpeaker());
        QCOMPARE(m_live.liveInfo()->speak.size(), 1);
    }

    void liveWithoutHostAddsNoStageEntry()
    {
        joinAs(QLatin1String(kViewer));
        LiveDetailModel live = *m_live.liveInfo();
        // Without a host the cloud path has nobody to add, so just the listed member may be
        // reported, with no entry for an empty id.
        live.zhubo.clear();
        m_live.setLiveInfo(live, m_user);
        QCOMPARE(deliver({frame("hold_mic_members", "10005", R"({"hold_mic_members":[{"uasid":10004}]})")}),
                 QStringList{"status 10004 3"});
    }

    void largeFramesAreReadAsideAndKeepTheirPlace()
    {
        // Declared before the reader, whose callback writes into it by reference, so it outlives
        // the reader.
        QStringList got;
        RoomFrameReader reader(
            [&got](const QJsonValue &frame) { got << frame.toObject().value(QStringLiteral("n")).toString(); });
        const auto small = [](const char *n) { return QStringLiteral(R"({"n":"%1"})").arg(QLatin1String(n)); };
        const auto large = [](const char *n) {
            // The padding alone is kInlineChars long, so the whole frame is over the limit for
            // reading at once, whatever its other fields add.
            return QStringLiteral(R"({"n":"%1","pad":"%2"})")
                .arg(QLatin1String(n), QString(RoomFrameReader::kInlineChars, QLatin1Char('x')));
        };
        reader.read(small("1"));
        QCOMPARE(got, QStringList{"1"}); // a small frame with none waiting: at once
        reader.read(large("big"));
        reader.read(small("2"));
        QCOMPARE(got, QStringList{"1"}); // the small one waits behind the large one
        // The count takes in the small frame too, not just the large one it waits for.
        QCOMPARE(reader.waiting(), 2);
        WAIT_COMPARE(got, (QStringList{"1", "big", "2"}));
        // flush() hands on what waits at once, in order.
        reader.read(large("big2"));
        reader.read(small("3"));
        // Needs no event loop: the comparison follows at once, and the large frame must be out
        // before the small one.
        reader.flush();
        QCOMPARE(got, (QStringList{"1", "big", "2", "big2", "3"}));
        // discard() forgets it.
        reader.read(large("big3"));
        reader.read(small("4"));
        reader.discard();
        // Leaves time for a result that was already under way to turn up; the count of 5 shows
        // that it was dropped.
        TestSupport::quietWindow(300);
        QCOMPARE(got.size(), 5);
        QCOMPARE(reader.waiting(), 0);
    }

    // Cutting applies to the log alone: the 500000-character chat must still reach its receiver,
    // while the lines for both the received and the sent text stay short.
    void framesAreLoggedCut()
    {
        joinAs(QLatin1String(kViewer));
        // Every room frame of the log, as the room categories write it.
        static QStringList logged;
        logged.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("velmora.room.*.debug=true"));
        // Installed after the join, so the join's own frames are not collected. Until it is
        // removed, messages of other categories are dropped and not passed on to the previous
        // handler.
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &text) {
                if (QByteArray(context.category).startsWith("velmora.room."))
                    logged << text;
            });
        const QString huge = QString(500000, QLatin1Char('x'));
        const QStringList calls = deliver(
            {frame("push_message_text", "10004", QStringLiteral(R"({"chat_message":{"content":"%1"}})").arg(huge))});
        QCOMPARE(hub()->socketSendMsgWith(huge), RoomSend::Written);
        TestSupport::quietWindow(100);
        // Put back before the checks, because a failed QCOMPARE returns from the function and
        // would leave the handler in place for the tests that follow.
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        m_log.calls.clear();
        QCOMPARE(calls.size(), 1); // the frame itself is handled as ever
        qsizetype longest = 0;
        for (const QString &line : std::as_const(logged))
            longest = std::max(longest, line.size());
        // Guards the next check: with an empty log, longest would stay 0 and pass.
        QVERIFY(logged.size() >= 2);
        // The 40 extra characters leave room for what the log line adds around the cut text.
        QVERIFY2(longest <= ServerText::kMaxLoggedChars + 40, qPrintable(QString::number(longest)));
        QVERIFY(logged.join(QLatin1Char('\n')).contains(QStringLiteral("characters)")));
    }

    // Uses frames that would otherwise cause status and tile calls, so the empty result comes from
    // the missing receivers and not from the input.
    void panelsMayBeAbsent()
    {
        joinAs(QLatin1String(kHost));
        {
            // Panels that go away unregister themselves; messages for them are then dropped.
            CallLog other;
            // Logs into its own CallLog, declared first so that it outlives the wall. When the
            // block ends the wall is destroyed while the hub lives on, which is the case under
            // test.
            RecordingWall wall(other);
            hub()->setLiveDisplayReceiver(&wall);
        }
        hub()->setOnlineUserReceiver(nullptr);
        QCOMPARE(deliver({frame("hold_mic_suspend", "10001", R"({"hold_mic_suspend_success":10004})"),
                          frame("hold_mic_members", "10005", R"({"hold_mic_members":[{"uasid":10004}]})")}),
                 QStringList{});
        hub()->setOnlineUserReceiver(m_panels.get());
        hub()->setLiveDisplayReceiver(m_wall.get());
    }
};

// Supplies main() with the application object that the sockets and the waits need. The moc output
// is included below because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestDispatch)
#include "tst_dispatch.moc"
