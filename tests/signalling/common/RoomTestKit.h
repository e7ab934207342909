// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Shared fixture of the room tests: a stand-in with its room server, a session for one of its demo users, and a
// delegate, panels and alert presenter that write every call they get into one log.

#include "RoomDemoLive.h"
#include "SignedIn.h"
#include "Standin.h"
#include "StandinRoom.h"
#include "StandinSupport.h"
#include "TestSettings.h"
#include "TestWaits.h"
#include "core/session/LiveContext.h"
#include "core/session/PZSingleton.h"
#include "core/session/UserSession.h"
#include "core/settings/AppSettings.h"
#include "platform/UserDefaults.h"
#include "signalling/hub/VLMRoomAlertPresenter.h"
#include "signalling/hub/VLMSocketManage.h"
#include "signalling/hub/VLMSocketManageDelegate.h"
#include "signalling/receivers/VLMRoomReceivers.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>

#include <functional>

namespace roomtest {

// Turns what the hub does into short texts a test can compare: the recording delegate, panels and
// presenter append to a CallLog they share by reference, so the order across all of them is kept
// and the log has to outlive them. A test calls startRoomStandin() first, then signIn() for the
// session and the live, and then builds its hub, gives it fastTiming() and sets the recorders on
// it. From there RecordingDelegate joins the room when a connection opens, while
// RecordingPresenter holds alert answers back until the test confirms them.
inline QString compact(const QJsonValue &value)
{
    // Anything that is not an object takes the array branch, so a number, a text or null comes out
    // as "[]".
    return value.isObject() ? QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact))
                            : QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
}

// Malformed text or a top-level array gives an empty object and no error, so a typo in a test's
// literal shows up only as missing keys.
inline QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Every call of the hub's delegate and panels, in order, as short texts.
struct CallLog {
    // Grows until a test clears it; cases that count calls after a certain event clear it just
    // before that event.
    QStringList calls;
    void add(const QString &call) { calls.append(call); }
};

// Besides logging, this delegate drives the join: without it, or with joinOnConnect false, a
// connection opens but no join is sent from here.
class RecordingDelegate : public VLMSocketManageDelegate {
public:
    explicit RecordingDelegate(CallLog &log, bool joinOnConnect = true) : m_log(log), m_join(joinOnConnect) { }
    // The hub whose connection joins the room.
    VLMSocketManage *hub = nullptr;

    void socketConnectSuccess() override
    {
        m_log.add(QStringLiteral("connected"));
        // The hub is set after construction, so a null one only logs. As the join hangs on the
        // connected call, each reopened connection joins again, which the reconnect cases depend
        // on.
        if (m_join && hub)
            hub->joinRoomWithID(QLatin1String(kRoomId));
    }
    void socketJoinRoomSuccess() override { m_log.add(QStringLiteral("joined")); }
    void socketJoinRoomSuccessWithData(const QJsonObject &) override { m_log.add(QStringLiteral("joinedWithData")); }
    void layoutDidChange(RoomLayout layout) override
    {
        // The comparison prints as a number: "layout 1" for slides, "layout 0" for any other
        // layout.
        m_log.add(QStringLiteral("layout %1").arg(layout == RoomLayout::Slides));
    }
    void liveAnswerLayoutDidChangeWith(const QJsonObject &) override { m_log.add(QStringLiteral("answerLayout")); }
    void VLMSocketShowGift(const QJsonObject &gift) override { m_log.add(QStringLiteral("gift ") + compact(gift)); }
    void VLMSocketExitLive() override { m_log.add(QStringLiteral("exit")); }
    void socketSurveyChangeWith(const QJsonArray &items) override
    {
        m_log.add(QStringLiteral("surveys ") + compact(items));
    }
    void pullLiveSurveyStatisSuccess(const QJsonObject &) override { m_log.add(QStringLiteral("statistics")); }
    void userJoinRoomWithData(const QJsonObject &m) override
    {
        // Going through QVariant makes the id 10004 log the same whether it arrives as a JSON
        // number or as text; QJsonValue::toString() would give an empty text for the number.
        m_log.add(QStringLiteral("userJoin ") + m.value(QStringLiteral("uasid")).toVariant().toString());
    }
    void userOffLineWithData(const QJsonObject &m) override
    {
        m_log.add(QStringLiteral("userOffline ") + m.value(QStringLiteral("uasid")).toVariant().toString());
    }

private:
    CallLog &m_log;
    bool m_join;
};

// The member list as the hub sees it. What the hub asks is answered from `members` and
// `adminOnStage`, which a test fills by hand; users the hub adds are logged but not put into
// `members`.
class RecordingPanels : public VLMOnlineUserReceiver {
public:
    explicit RecordingPanels(CallLog &log) : m_log(log) { }
    void updateStatusUserID(const QString &u, int s) override
    {
        m_log.add(QStringLiteral("status %1 %2").arg(u).arg(s));
    }
    void addUserWithModel(const VLMOnlineUserModel &m) override
    {
        // Both values go in as texts in one arg() call; a number in second place would be taken as
        // a field width and leave %2 unfilled.
        m_log.add(QStringLiteral("addUser %1 online=%2").arg(m.uasid, m.is_online));
    }
    void addUsersWithArray(const QList<VLMOnlineUserModel> &list) override
    {
        QStringList ids;
        for (const auto &m : list)
            ids.append(m.uasid);
        m_log.add(QStringLiteral("addUsers ") + ids.join(QLatin1Char(',')));
    }
    void replaceUsersWithArray(const QList<VLMOnlineUserModel> &list) override
    {
        QStringList ids;
        for (const auto &m : list)
            ids.append(m.uasid);
        // The ids keep the order of the list, so "replaceUsers 10005" shows that the new list
        // holds that one member and nobody else.
        m_log.add(QStringLiteral("replaceUsers ") + ids.join(QLatin1Char(',')));
    }
    void removeUserWithModel(const VLMOnlineUserModel &m) override
    {
        m_log.add(QStringLiteral("removeUser ") + m.uasid);
    }
    std::optional<VLMOnlineUserModel> getOnlineUserModelWithID(const QString &u) const override
    {
        if (!members.contains(u))
            return std::nullopt;
        return members.value(u);
    }
    void setIsSpeakingWithID(const QString &u, int v) override
    {
        m_log.add(QStringLiteral("isSpeaking %1 %2").arg(u).arg(v));
    }
    void setIsSpeakerWithID(const QString &u, int v) override
    {
        m_log.add(QStringLiteral("isSpeaker %1 %2").arg(u).arg(v));
    }
    void updataList() override { m_log.add(QStringLiteral("updataList")); }
    bool adminIsHavemic() const override { return adminOnStage; }

    QHash<QString, VLMOnlineUserModel> members;
    // Set to true by a test to make a re-join ask for the stage to be recovered.
    bool adminOnStage = false;

private:
    CallLog &m_log;
};

// Logs the calls to the video wall; `legacyRoomEntered` is the one answer it gives back, and it
// stays false unless a test sets it.
class RecordingWall : public VLMLiveDisplayReceiver {
public:
    explicit RecordingWall(CallLog &log) : m_log(log) { }
    void removeVideoViewFromUserID(const QString &u) override { m_log.add(QStringLiteral("removeTiles ") + u); }
    void userJoinSocketRoom(const QString &u) override { m_log.add(QStringLiteral("wallJoin ") + u); }
    void updataUserDeviceInfoWith(const QJsonObject &d, const QString &from) override
    {
        m_log.add(QStringLiteral("device %1 %2").arg(from, compact(d)));
    }
    bool isJoinRoomSuccess() const override { return legacyRoomEntered; }
    void showStageTileWithUserID(const QString &u, bool cameraClosed, bool muted) override
    {
        // Both flags print as 1 or 0, for example "tile 10003 cam_closed=0 muted=1".
        m_log.add(QStringLiteral("tile %1 cam_closed=%2 muted=%3").arg(u).arg(cameraClosed).arg(muted));
    }
    bool legacyRoomEntered = false;

private:
    CallLog &m_log;
};

class RecordingContent : public VLMChatReceiver,
                         public VLMSlideShowReceiver,
                         public VLMSlideListReceiver,
                         public VLMMenuReceiver,
                         public VLMStageReceiver {
public:
    explicit RecordingContent(CallLog &log) : m_log(log) { }
    void addMessage(const TopicMessageModel &m) override { m_log.add(QStringLiteral("chat ") + m.content); }
    void addMessages(const QList<TopicMessageModel> &list) override
    {
        // Logs only the number of messages, so a test of a history list doesn't depend on its
        // contents.
        m_log.add(QStringLiteral("chatList %1").arg(list.size()));
    }
    void updataViewWithCurrentSocketData(const QJsonObject &d) override
    {
        m_log.add(QStringLiteral("slideCurrent ") + compact(d));
    }
    void updataViewWithLastSockerData(const QJsonObject &d) override
    {
        m_log.add(QStringLiteral("slideLast ") + compact(d));
    }
    void roomHasNoSlidePage() override { m_log.add(QStringLiteral("slideNone")); }
    void updataActionBtnStatus() override { m_log.add(QStringLiteral("slideButtons")); }
    void updateMenu() override { m_log.add(QStringLiteral("menu")); }
    void inviteUpToVideoWithUserID(const QString &u) override { m_log.add(QStringLiteral("inviteUp ") + u); }
    void peerCommandWith(RoomMessage command, const QString &from, const QString &msg) override
    {
        // The first arg() fills %1, the second fills %2 and %3 together. Trimming drops the space
        // left by an empty message, so the entry then ends with the sender's id.
        m_log.add(QStringLiteral("peer %1 from %2 %3").arg(RoomWire::cmdOf(command)).arg(from, msg).trimmed());
    }

private:
    CallLog &m_log;
};

// Records the alerts; a test answers them with confirm().
class RecordingPresenter : public VLMRoomAlertPresenter {
public:
    explicit RecordingPresenter(CallLog &log) : m_log(log) { }
    void showLostConnectionSheet(const QString &notDone, std::function<void()> onConfirm) override
    {
        // With nothing undelivered the trailing space is trimmed, so the entry equals the bare
        // sheet text the tests count; a waiting gift's text follows after one space.
        m_log.add((QStringLiteral("sheet 与服务器断开连接 ") + notDone).trimmed());
        // Kept instead of called, so a test can check that nothing happens before the user
        // answers.
        pending.append(std::move(onConfirm));
    }
    void showAlert(const QString &text, std::function<void()> onClosed) override
    {
        m_log.add(QStringLiteral("alert ") + text);
        pending.append(std::move(onClosed));
    }
    void showNotice(const QString &text) override { m_log.add(QStringLiteral("notice ") + text); }
    // Presses "确定" on every open alert, oldest first.
    void confirmAll()
    {
        // The list is emptied before the first answer runs: an alert raised by an answer waits for
        // the next confirmAll(), the loop's list can't change under it, and no answer runs twice.
        const auto open = std::exchange(pending, {});
        for (const auto &f : open)
            if (f)
                f();
    }
    // Can contain empty functions, for alerts without a close action; confirmAll() passes over
    // those.
    QList<std::function<void()>> pending;

private:
    CallLog &m_log;
};

// The session of a demo user (with tokens the stand-in accepts) and demo live 501 (cloud path) with the user's roles
// in it.
inline void signIn(standin::Standin &standin, UserSession &session, LiveContext &live, const QString &userId,
                   bool cloudPath = true)
{
    TestSupport::signInAs(standin, session, userId, standin.user(userId)->value(QStringLiteral("nickname")).toString());
    session.setServerClientDifftime(0);
    live.setLiveInfo(demoLive(cloudPath), userId);
    // Both flags are written for every user, so signing in as 10005 after 10001 on the same live
    // takes the host role away again.
    live.setSelfIsHost(userId == QLatin1String(kHost));
    live.setIsSpeaker(userId == QLatin1String(kSpeaker));
}

// The same for the session and the open live the global forwards to, for panels that still read them there.
inline void signIn(standin::Standin &standin, const QString &userId, bool cloudPath = true)
{
    // This changes state shared by the whole process; a later case that reads the global has to
    // sign in its own user again.
    PZSingleton *global = PZSingleton::getInstance();
    signIn(standin, global->session(), global->live(), userId, cloudPath);
}

// Fast timers for tests; the connection to a server that answers gets the one time-out of the tests. An answered
// join sets the attempt count back at once unless `stableJoinMs` says otherwise.
inline VLMSocketConnection::Timing fastTiming(int connectMs = TestSupport::timeoutMs(), int retryMs = 60,
                                              int pingMs = 60000, int stableJoinMs = 0)
{
    // A field not set below keeps its default. The ping default of 60000 ms keeps heartbeats out
    // of short cases; one that wants them passes its own interval, such as 80.
    VLMSocketConnection::Timing t;
    t.connectTimeoutMs = connectMs;
    t.retryDelayMs = retryMs;
    t.pingIntervalMs = pingMs;
    t.stableJoinMs = stableJoinMs;
    return t;
}

// Settings of this run, the stand-in started and the client pointed at it; the stand-in's room server, or null
// when the stand-in could not start.
inline standin::StandinRoom *startRoomStandin(standin::Standin &standin)
{
    // Filter rules apply to the whole process, so this quiets the room's debug output for every
    // case that follows.
    QLoggingCategory::setFilterRules(QStringLiteral("velmora.room.*.debug=false"));
    // The room server is looked up only after a successful start, so callers need to check for
    // null just once.
    if (!TestSupport::startStandin(standin))
        return nullptr;
    return standin::StandinRoom::of(standin);
}

} // namespace roomtest
