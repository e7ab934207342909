// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The slide show's session without widgets, on a view that records what it is told to show: who presents, what the
// room's page state records make of the page, its strokes and its video, the page image's retries, and in a
// stand-in room a viewer following the presenter and the presenter's deck, page turns, pen, video and end.
#include "content/slides/SlideShowSession.h"
#include "core/api/NQAPIClient.h"
#include "core/session/LiveContext.h"
#include "core/session/UserSession.h"

#include "../slides/RoomPeer.h"
#include "../slides/SlideRecords.h"
#include "RoomTestKit.h"
#include "SignedIn.h"

#include <QSignalSpy>

using namespace roomtest;
using standin::StandinRoom;

namespace {

// What a view would show, and a player that reports as the real one does.
struct RecordingView : SlideShowSessionView {
    SlideShowSession *session = nullptr;
    bool presenter = false;
    int deckChanges = 0;
    int thumbnail = -1;
    QString counter;
    bool playButton = false;
    bool pen = false;
    bool penTools = false;
    QJsonArray strokes;
    QString image;
    QStringList imageLoads;
    QStringList preloaded;
    bool videoShown = false;
    QString source;
    qint64 position = 0;
    bool playing = false;
    int choices = 0;

    void presenterChanged(bool on) override { presenter = on; }
    void deckChanged() override { ++deckChanges; }
    void selectThumbnail(int index) override { thumbnail = index; }
    void showCounter(const QString &text) override { counter = text; }
    void showElapsed(int) override { }
    void showPlayButton(bool shown) override { playButton = shown; }
    void setPen(bool on) override { pen = on; }
    void showPenTools(bool shown) override { penTools = shown; }
    void showStrokes(const QJsonArray &lines) override { strokes = lines; }
    void clearStrokes() override { strokes = QJsonArray(); }
    void showPageImage(const QString &url) override
    {
        image = url;
        imageLoads.append(url);
    }
    [[nodiscard]] bool pageImageShown(const QString &url) const override { return url == image; }
    void preloadPageImage(const QString &url) override { preloaded.append(url); }
    void clearPageImage() override { image.clear(); }
    void openVideo() override { videoShown = true; }
    void setVideoSource(const QString &url) override
    {
        source = url;
        position = 0;
    }
    void setVideoPosition(qint64 ms) override { position = ms; }
    void playVideo() override { report(true); }
    void pauseVideo() override { report(false); }
    void closeVideo() override
    {
        // The player goes without a report.
        videoShown = false;
        source.clear();
        playing = false;
    }
    [[nodiscard]] bool videoPlaying() const override { return playing; }
    [[nodiscard]] qint64 videoPosition() const override { return position; }
    void chooseVideo(int count) override { choices = count; }

    void report(bool on)
    {
        if (std::exchange(playing, on) != on && session)
            session->videoPlayingChanged(on);
    }
};

// A session with its view, for the signed-in `user` of `live`.
struct Pane {
    RecordingView view;
    SlideShowSession session{view};
    Pane(UserSession &user, const LiveContext &live)
    {
        view.session = &session;
        session.setUserSession(&user);
        session.setLive(&live);
    }
};

// Hands the room's records to the session, counting the page states.
struct CountingReceiver : VLMSlideShowReceiver {
    explicit CountingReceiver(SlideShowSession &session) : session(session) { }
    void updataViewWithCurrentSocketData(const QJsonObject &pageState) override
    {
        ++received;
        session.updataViewWithCurrentSocketData(pageState);
    }
    void updataViewWithLastSockerData(const QJsonObject &pageState) override
    {
        session.updataViewWithLastSockerData(pageState);
    }
    void roomHasNoSlidePage() override { session.roomHasNoSlidePage(); }

    SlideShowSession &session;
    int received = 0;
};

// The console's part: the layout turning to slides names the presenter.
class PresentingDelegate : public RecordingDelegate {
public:
    PresentingDelegate(CallLog &log, SlideShowSession &session) : RecordingDelegate(log), m_session(session) { }
    void layoutDidChange(RoomLayout layout) override
    {
        RecordingDelegate::layoutDidChange(layout);
        if (layout == RoomLayout::Slides && hub)
            m_session.setCurrentSpeakID(hub->currentSpeakID());
    }

private:
    SlideShowSession &m_session;
};

// A member's room hub and what the console hands it.
struct InRoom {
    CallLog log;
    std::unique_ptr<PresentingDelegate> delegate;
    std::unique_ptr<CountingReceiver> records;
    std::unique_ptr<VLMSocketManage> hub;
};

// Another member's client: its user, its live and its pane, in the room through a hub of its own.
struct OtherMember {
    UserSession user;
    LiveContext live;
    std::unique_ptr<Pane> pane;
    InRoom room;
};

} // namespace

class TstSlideSession : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(startRoomStandin(m_standin));
        m_demo = m_standin.data();
        NQAPIClient::sharedInstance()->setSession(&m_user);
    }
    void cleanupTestCase() { NQAPIClient::sharedInstance()->setSession(nullptr); }
    void init() { signIn(QLatin1String(kViewer)); }
    void cleanup()
    {
        m_room.hub.reset();
        m_room.delegate.reset();
        m_room.records.reset();
        m_standin.data() = m_demo;
        StandinRoom::of(m_standin)->clearFrames();
    }

    void presenterRules_data()
    {
        QTest::addColumn<QString>("self");
        QTest::addColumn<QString>("speaker");
        QTest::addColumn<bool>("presenter");
        QTest::newRow("the user") << kHost << kHost << true;
        QTest::newRow("the user, leading zero") << kHost << QStringLiteral("0%1").arg(QLatin1String(kHost)) << true;
        QTest::newRow("the user, leading space") << kHost << QStringLiteral(" %1").arg(QLatin1String(kHost)) << true;
        QTest::newRow("another member") << kHost << kSpeaker << false;
        QTest::newRow("not an id") << kHost << QStringLiteral("%1x").arg(QLatin1String(kHost)) << false;
        QTest::newRow("nobody") << kHost << "" << false;
        QTest::newRow("nobody, signed out") << ""
                                            << "" << false;
    }
    void presenterRules()
    {
        QFETCH(QString, self);
        QFETCH(QString, speaker);
        QFETCH(bool, presenter);
        if (self.isEmpty())
            m_user.setUsermodel(std::nullopt);
        else
            signIn(self);
        Pane pane(m_user, m_live);
        pane.session.setCurrentSpeakID(speaker);
        QCOMPARE(pane.session.isPresenter(), presenter);
        QCOMPARE(pane.view.presenter, presenter);
        // Only the presenter ends the presentation.
        pane.session.closePPT();
        QCOMPARE(pane.view.deckChanges, presenter ? 1 : 0);
    }

    // A viewer's page state as the records received so far make it.
    void receivedRecords_data()
    {
        const SlideSync::PageKeys first = page(1);
        const QString clip = cdn(QStringLiteral("decks/7001/clip1.mp4"));
        QTest::addColumn<QList<QJsonObject>>("records");
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<int>("strokeCount");
        QTest::addColumn<QString>("video"); // the player's source; none for no player
        QTest::addColumn<bool>("playing");
        QTest::addColumn<qint64>("position");
        const auto media = [&](const QString &url, const char *status, double seek) {
            return SlideSync::mediaRecord(first, url, QLatin1String(status), seek);
        };
        QTest::newRow("a page") << QList{SlideSync::pageRecord(first, page(2).filePath)} << first.filePath << "第1页"
                                << 0 << "" << false << qint64(0);
        QTest::newRow("its strokes") << QList{SlideSync::drawRecord(first, strokes(2))} << first.filePath << "第1页"
                                     << 2 << "" << false << qint64(0);
        QTest::newRow("strokes cleared") << QList{SlideSync::drawRecord(first, strokes(2)),
                                                  SlideSync::clearRecord(first)}
                                         << first.filePath << "第1页" << 0 << "" << false << qint64(0);
        const SlideSync::PageKeys local{QStringLiteral("p"), QStringLiteral("1"), QStringLiteral("png"),
                                        QStringLiteral("file:///etc/passwd")};
        QTest::newRow("not a web page") << QList{SlideSync::drawRecord(local, strokes(1))} << ""
                                        << "" << 0 << "" << false << qint64(0);
        QTest::newRow("video playing") << QList{media(clip, "play", 2)} << first.filePath << "第1页" << 0 << clip
                                       << true << qint64(2000);
        QTest::newRow("video paused") << QList{media(clip, "play", 0), media(clip, "pause", 3)} << first.filePath
                                      << "第1页" << 0 << clip << false << qint64(3000);
        QTest::newRow("video closed") << QList{media(clip, "play", 0), media(clip, "close", 0)} << first.filePath
                                      << "第1页" << 0 << "" << false << qint64(0);
        QTest::newRow("no video in the record") << QList{media(clip, "play", 0), SlideSync::pageRecord(first)}
                                                << first.filePath << "第1页" << 0 << "" << false << qint64(0);
        QTest::newRow("video from elsewhere") << QList{media(QStringLiteral("http://0.0.0.0:9/clip.mp4"), "play", 0)}
                                              << first.filePath << "第1页" << 0 << "" << false << qint64(0);
    }
    void receivedRecords()
    {
        QFETCH(QList<QJsonObject>, records);
        QFETCH(QString, image);
        QFETCH(QString, counter);
        QFETCH(int, strokeCount);
        QFETCH(QString, video);
        QFETCH(bool, playing);
        QFETCH(qint64, position);
        Pane pane(m_user, m_live);
        pane.session.setCurrentSpeakID(QLatin1String(kSpeaker));
        for (const QJsonObject &record : records)
            pane.session.updataViewWithCurrentSocketData(record);
        QCOMPARE(pane.view.image, image);
        QCOMPARE(pane.session.shownImageUrl(), image);
        QCOMPARE(pane.session.counterText(), counter);
        QCOMPARE(pane.view.strokes.size(), strokeCount);
        QCOMPARE(pane.view.videoShown, !video.isEmpty());
        QCOMPARE(pane.view.source, video);
        QCOMPARE(pane.session.currentVideoUrl(), video);
        QCOMPARE(pane.view.playing, playing);
        QCOMPARE(pane.view.position, position);
        // A page shown again is not loaded again.
        QCOMPARE(pane.view.imageLoads.size(), image.isEmpty() ? 0 : 1);
    }

    void pageImageIsLoadedFourTimesAtMost()
    {
        Pane pane(m_user, m_live);
        pane.session.setRetryIntervalMs(10);
        pane.session.updataViewWithCurrentSocketData(SlideSync::pageRecord(page(1)));
        QCOMPARE(pane.view.imageLoads.size(), 1);
        // The load fails: three more, then it gives up.
        const QString url = page(1).filePath;
        pane.session.pageImageFailed(url);
        QVERIFY(pane.session.isRetrying());
        WAIT_VERIFY(!pane.session.isRetrying());
        QCOMPARE(pane.view.imageLoads, QStringList(4, url));
        // A load that comes through ends the retries.
        pane.session.updataViewWithCurrentSocketData(SlideSync::pageRecord(page(2)));
        pane.session.pageImageFailed(page(2).filePath);
        WAIT_VERIFY(pane.view.imageLoads.size() >= 6);
        pane.session.pageImageLoaded(page(2).filePath);
        QVERIFY(!pane.session.isRetrying());
        QCOMPARE(pane.view.imageLoads.last(), page(2).filePath);
    }

    void viewerFollowsThePresenterThroughTheRoom()
    {
        RoomPeer presenter(m_standin, QLatin1String(kSpeaker));
        QVERIFY(presenter.join(QLatin1String(kRoomId)));
        presenter.pushLayout(pptLayout(kSpeaker));
        Pane pane(m_user, m_live);
        joinRoom(pane.session);
        WAIT_COMPARE(pane.session.currentSpeakID(), QLatin1String(kSpeaker));
        WAIT_COMPARE(
            StandinRoom::of(m_standin)->framesOf(QLatin1String(kViewer), QStringLiteral("pull_media_sync")).size(), 1);

        presenter.pushMedia(SlideSync::pageRecord(page(1), page(2).filePath));
        presenter.pushMedia(SlideSync::drawRecord(page(1), strokes(3)));
        WAIT_COMPARE(pane.view.strokes.size(), 3);
        QCOMPARE(pane.view.image, page(1).filePath);
        QVERIFY(pane.view.preloaded.contains(page(2).filePath));
        QCOMPARE(pane.session.counterText(), QStringLiteral("第1页"));
        // The next page clears the strokes.
        presenter.pushMedia(SlideSync::pageRecord(page(2)));
        WAIT_COMPARE(pane.view.image, page(2).filePath);
        QVERIFY(pane.view.strokes.isEmpty());
        QVERIFY(!pane.view.presenter);
    }

    void presenterPagesDrawsPlaysAndEnds()
    {
        signIn(QLatin1String(kHost));
        Pane pane(m_user, m_live);
        present(pane);
        // The room had no page: the deck's first page, for everyone.
        QCOMPARE(pane.session.dataAry().size(), 4);
        QCOMPARE(pane.view.thumbnail, 0);
        QCOMPARE(pane.view.image, page(1).filePath);
        settle(1);
        QCOMPARE(pushed().first(), SlideSync::pageRecord(page(1), page(2).filePath));

        // The arrow keys: nothing before the first page, then the second page, which holds one video.
        pane.session.turnBy(-1);
        pane.session.turnBy(1);
        settle(2);
        QCOMPARE(pane.session.counterText(), QStringLiteral("2/4"));
        QCOMPARE(pane.view.thumbnail, 1);
        QVERIFY(pane.view.playButton);
        // The pen hides the play button; a stroke is pushed with the page's strokes, putting the pen down clears.
        pane.session.startPen();
        QVERIFY(pane.view.pen && !pane.view.playButton);
        pane.session.finishDrawWithLines(strokes(1));
        settle(3);
        pane.session.endPen();
        settle(4);
        QVERIFY(!pane.view.pen && pane.view.playButton);
        // The video plays from 0; closing it while it plays tells the room.
        const QString clip = cdn(QStringLiteral("decks/7001/clip1.mp4"));
        pane.session.videoPlayBtnClick();
        QVERIFY(pane.view.playing && !pane.view.penTools);
        settle(5);
        pane.session.closeBtnClick();
        QVERIFY(!pane.view.videoShown && pane.view.penTools);
        settle(6);
        // The end: the strokes cleared, the page gone, the room back to the video wall.
        pane.session.closePPT();
        QVERIFY(pane.view.image.isEmpty());
        settle(7);
        QCOMPARE(pushed().mid(1),
                 (QList<QJsonObject>{SlideSync::pageRecord(page(2), page(3).filePath),
                                     SlideSync::drawRecord(page(2), strokes(1)), SlideSync::clearRecord(page(2)),
                                     SlideSync::mediaRecord(page(2), clip, QStringLiteral("play"), 0),
                                     SlideSync::pageRecord(page(2)), SlideSync::clearRecord(page(2))}));
        const auto layouts =
            StandinRoom::of(m_standin)->framesOf(QLatin1String(kHost), QStringLiteral("push_layout_sync"));
        QCOMPARE(
            layouts.last().object[QStringLiteral("params")][QStringLiteral("raw")][QStringLiteral("layout")].toString(),
            QStringLiteral("normal"));
    }

    // The presenter's video on the second page: what each step tells the room ("step=status,..."; "page" for a
    // record without video, "@s" for a position moved to).
    void presenterVideoRecords_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("played") << QStringList{"play=play"};
        QTest::newRow("paused") << QStringList{"play=play", "pause=pause"};
        QTest::newRow("moved while paused") << QStringList{"play=play", "pause=pause", "seek=pause@3"};
        QTest::newRow("moved while playing") << QStringList{"play=play", "seek=play@3"};
        QTest::newRow("ended") << QStringList{"play=play", "end=pause"};
        QTest::newRow("closed while playing") << QStringList{"play=play", "close=page"};
        QTest::newRow("closed while paused") << QStringList{"play=play", "pause=pause", "close=page"};
        QTest::newRow("another page") << QStringList{"play=play", "turn=page,page"};
    }
    void presenterVideoRecords()
    {
        QFETCH(QStringList, steps);
        signIn(QLatin1String(kHost));
        Pane pane(m_user, m_live);
        present(pane);
        pane.session.turnBy(1);
        settle(2); // the first page and this one
        QStringList expected;
        for (const QString &step : steps) {
            const QString action = step.section(QLatin1Char('='), 0, 0);
            if (action == QLatin1String("play")) {
                pane.session.videoPlayBtnClick();
            } else if (action == QLatin1String("pause")) {
                pane.view.report(false);
            } else if (action == QLatin1String("seek")) {
                pane.session.seekVideo(3000);
            } else if (action == QLatin1String("end")) {
                pane.view.playing = false; // the player stops at the end without a report
                pane.session.videoEnded();
            } else if (action == QLatin1String("close")) {
                pane.session.closeBtnClick();
            } else if (action == QLatin1String("turn")) {
                pane.session.turnBy(1);
            }
            expected += step.section(QLatin1Char('='), 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
            settle(2 + int(expected.size()));
        }
        QStringList seen;
        for (const QJsonObject &record : pushed().mid(2)) {
            const QJsonObject media = record.value(QLatin1String(SlideSync::kPageMedia)).toObject();
            QString status =
                media.isEmpty() ? QStringLiteral("page") : media.value(QStringLiteral("status")).toString();
            if (const double seek = media.value(QStringLiteral("seek")).toString().toDouble(); seek > 0)
                status += QStringLiteral("@%1").arg(seek);
            seen.append(status);
        }
        QCOMPARE(seen, expected);
    }

    // Whatever the presenter's video was doing, closing it closes it for the room: a viewer shows the page again, not
    // a still frame of the video.
    void closedVideoClosesForViewers_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("playing") << "playing";
        QTest::newRow("paused") << "paused";
        QTest::newRow("ended") << "ended";
    }
    void closedVideoClosesForViewers()
    {
        QFETCH(QString, state);
        signIn(QLatin1String(kHost));
        Pane pane(m_user, m_live);
        present(pane);
        OtherMember viewer;
        TestSupport::signInAs(m_standin, viewer.user, QLatin1String(kViewer));
        viewer.live.setLiveInfo(demoLive(true), QLatin1String(kViewer));
        viewer.pane = std::make_unique<Pane>(viewer.user, viewer.live);
        joinRoom(viewer.room, viewer.pane->session, viewer.live, viewer.user);
        const RecordingView &seen = viewer.pane->view;
        WAIT_COMPARE(seen.image, page(1).filePath);

        pane.session.turnBy(1);
        settle(2);
        pane.session.videoPlayBtnClick();
        settle(3);
        WAIT_VERIFY(seen.videoShown && seen.playing);
        if (state == QLatin1String("paused")) {
            pane.view.report(false);
        } else if (state == QLatin1String("ended")) {
            pane.view.playing = false; // the player stops at the end without a report
            pane.session.videoEnded();
        }
        const int pushes = state == QLatin1String("playing") ? 3 : 4;
        settle(pushes);
        WAIT_VERIFY(seen.videoShown && seen.playing == (state == QLatin1String("playing")));

        pane.session.closeBtnClick();
        settle(pushes + 1);
        QCOMPARE(pushed().last(), SlideSync::pageRecord(page(2)));
        WAIT_VERIFY(!seen.videoShown);
        QCOMPARE(seen.image, page(2).filePath);
        QVERIFY(viewer.pane->session.currentVideoUrl().isEmpty());
        QVERIFY(!seen.playing);
    }

    // However the room spells the presenter's id, the presenter gets the room's last page back, once.
    void presenterRestoresTheRoomsPageOnce_data()
    {
        QTest::addColumn<QString>("speakId");
        QTest::newRow("as the user's id") << QString::fromLatin1(kHost);
        QTest::newRow("leading zero") << QStringLiteral("0%1").arg(QLatin1String(kHost));
        QTest::newRow("leading space") << QStringLiteral(" %1").arg(QLatin1String(kHost));
    }
    void presenterRestoresTheRoomsPageOnce()
    {
        QFETCH(QString, speakId);
        signIn(QLatin1String(kHost));
        Pane pane(m_user, m_live);
        joinRoom(pane.session);
        // The room's last page is the deck's third, with strokes, as the host left it.
        StandinRoom::of(m_standin)->injectAs(
            QLatin1String(kHost),
            QJsonObject{{QStringLiteral("action"), QStringLiteral("push_media_sync")},
                        {QStringLiteral("room_id"), QLatin1String(kRoomId)},
                        {QStringLiteral("params"),
                         QJsonObject{{QStringLiteral("raw"), SlideSync::drawRecord(page(3), strokes(2))}}}});
        StandinRoom::of(m_standin)->clearFrames();
        present(pane, 2, speakId);
        QVERIFY(pane.view.presenter);
        QCOMPARE(pane.view.thumbnail, 2);
        QCOMPARE(pane.view.strokes.size(), 2);
        QCOMPARE(pane.session.counterText(), QStringLiteral("3/4"));
        // The same presenter named again asks the room again but stays where it is.
        pane.session.turnBy(1);
        settle(1);
        pane.session.setCurrentSpeakID(QLatin1String(kHost));
        WAIT_COMPARE(
            StandinRoom::of(m_standin)->framesOf(QLatin1String(kHost), QStringLiteral("pull_media_sync")).size(), 2);
        TestSupport::quietWindow(200);
        QCOMPARE(pane.session.currentIndex(), 3);
        QCOMPARE(pushed(), (QList<QJsonObject>{SlideSync::pageRecord(page(4))}));
    }

private:
    void signIn(const QString &userId)
    {
        TestSupport::signInAs(m_standin, m_user, userId);
        m_live.setLiveInfo(demoLive(true), userId);
        m_live.setSelfIsHost(userId == QLatin1String(kHost));
    }

    [[nodiscard]] QString cdn(const QString &path) { return m_user.getCDNURLWithURL(path); }
    // Page n of deck 7001 of live 501.
    [[nodiscard]] SlideSync::PageKeys page(int n)
    {
        return {QStringLiteral("第%1页").arg(n), QString::number(700100 + n), QStringLiteral("png"),
                cdn(QStringLiteral("decks/7001/%1.png").arg(n))};
    }

    // The page states the signed-in user pushed to the room, oldest first.
    [[nodiscard]] QList<QJsonObject> pushed()
    {
        QList<QJsonObject> records;
        for (const auto &frame :
             StandinRoom::of(m_standin)->framesOf(m_user.usermodel()->user_id, QStringLiteral("push_media_sync")))
            records.append(frame.object[QStringLiteral("params")][QStringLiteral("raw")].toObject());
        return records;
    }

    // The user's `pushes` page states are in the room, and their echoes are back and applied.
    void settle(int pushes)
    {
        WAIT_COMPARE(pushed().size(), pushes);
        WAIT_COMPARE(m_room.records->received, pushes);
    }

    // The session in the live's room, through a room hub of its own.
    void joinRoom(SlideShowSession &session) { joinRoom(m_room, session, m_live, m_user); }
    void joinRoom(InRoom &room, SlideShowSession &session, LiveContext &live, UserSession &user)
    {
        room.hub = std::make_unique<VLMSocketManage>(live, user);
        room.delegate = std::make_unique<PresentingDelegate>(room.log, session);
        room.delegate->hub = room.hub.get();
        room.hub->setConnectionTiming(fastTiming());
        room.records = std::make_unique<CountingReceiver>(session);
        room.hub->setSlideShowReceiver(room.records.get());
        room.hub->setDelegate(room.delegate.get());
        session.setRoom(room.hub.get());
        room.hub->initSocket();
        WAIT_VERIFY(room.hub->socketIsConnected());
        const QString self = user.usermodel()->user_id;
        WAIT_VERIFY(!StandinRoom::of(m_standin)->framesOf(self, QStringLiteral("pull_layout_sync")).isEmpty());
    }

    // The signed-in user presents deck 7001 (released) in the live's room until its page `shown` is shown; the layout
    // names the presenter as `speakId` spells it (the user's id unless given).
    void present(Pane &pane, int shown = 0, QString speakId = QString())
    {
        if (speakId.isNull())
            speakId = m_user.usermodel()->user_id;
        QJsonObject slides = m_standin.data().value(QStringLiteral("slides")).toObject();
        QJsonObject decks = slides.value(QStringLiteral("decks")).toObject();
        QJsonArray list = decks.value(QStringLiteral("501")).toArray();
        QJsonObject first = list.first().toObject();
        first.insert(QStringLiteral("release"), QStringLiteral("1"));
        list.replace(0, first);
        decks.insert(QStringLiteral("501"), list);
        slides.insert(QStringLiteral("decks"), decks);
        m_standin.data().insert(QStringLiteral("slides"), slides);
        if (!m_room.hub)
            joinRoom(pane.session);
        QCOMPARE(m_room.hub->socketSendPsuhLayout(QStringLiteral("ppt"),
                                                  QJsonObject{{QStringLiteral("folder_id"), QStringLiteral("7001")},
                                                              {QStringLiteral("speak_id"), speakId}}),
                 RoomSend::Written);
        WAIT_VERIFY(pane.session.isPresenter());
        WAIT_COMPARE(pane.session.currentIndex(), shown);
    }

    standin::Standin m_standin;
    QJsonObject m_demo;
    UserSession m_user;
    LiveContext m_live;
    InRoom m_room;
};

QTEST_GUILESS_MAIN(TstSlideSession)
#include "tst_slide_session.moc"
