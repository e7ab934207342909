// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The recording viewer: its time line over several videos and the pages on it, the pane layouts, the course page
// addresses, and whole recordings opened from the stand-in (real short videos), including failures and closing.
#include "app/AppRoot.h"
#include "content/history/VLMCoursePage.h"
#include "content/history/VLMLiveHistoryWindowController.h"
#include "content/history/VLMPageImageView.h"
#include "content/history/VLMRecordingTimeline.h"
#include "content/history/VLMSelectVideoViewController.h"
#include "content/history/VLMTileLineViewController.h"
#include "content/history/VLMVideoChatViewController.h"
#include "content/history/VLMVideoPlayViewController.h"
#include "content/history/VLMVideoRightViewController.h"

#include "core/api/NQAPIClient.h"
#include "core/session/LiveContext.h"
#include "core/session/PZSingleton.h"
#include "core/session/UserSession.h"
#include "core/ui/RemoteImage.h"
#include "platform/media/MediaPlayback.h"
#include "platform/web/WebPageView.h"

#include "RecordingAlerts.h"
#include "SignedIn.h"
#include "StandinComments.h"
#include "StandinLives.h"
#include "StandinSupport.h"
#include "TestSettings.h"
#include "TestWaits.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <cfloat>

using Pane = VLMLiveHistoryViewController::Pane;

namespace {

QList<VLMVideo2DModel> videos(const QStringList &lengths)
{
    QList<VLMVideo2DModel> list;
    for (const QString &length : lengths) {
        VLMVideo2DModel video;
        video.totaltime = length;
        list << video;
    }
    return list;
}

QList<VLMTimeLineModel> pages(const QStringList &stars)
{
    QList<VLMTimeLineModel> list;
    for (qsizetype i = 0; i < stars.size(); ++i) {
        VLMTimeLineModel page;
        page.time = page.star = stars.at(i);
        page.end = i + 1 < stars.size() ? stars.at(i + 1) : QString::asprintf("%f", DBL_MAX);
        list << page;
    }
    return list;
}

} // namespace

class TstViewer : public QObject {
    Q_OBJECT
public:
private slots:
    void initTestCase()
    {
        QVERIFY(TestSupport::startStandin(m_standin));
        TestSupport::signInAs(m_standin, m_session, QStringLiteral("10001"));
    }

    void init()
    {
        m_alerts.texts.clear();
        m_alerts.answer = 0;
        PZSingleton *instance = PZSingleton::getInstance();
        instance->setAlertPresenter(&m_alerts);
        NQAPIClient::sharedInstance()->setSession(&m_session);
    }

    void cleanupTestCase() { NQAPIClient::sharedInstance()->setSession(nullptr); }

    void spotOnTimeLine_data()
    {
        QTest::addColumn<QStringList>("lengths");
        QTest::addColumn<double>("t");
        QTest::addColumn<int>("index"); // -1: past the end
        QTest::addColumn<double>("offset");
        QTest::newRow("inside the first") << QStringList{"2", "3"} << 1.5 << 0 << 1.5;
        QTest::newRow("start of the second") << QStringList{"2", "3"} << 2.0 << 1 << 0.0;
        QTest::newRow("inside the second") << QStringList{"2", "3"} << 4.25 << 1 << 2.25;
        QTest::newRow("end of the last") << QStringList{"2", "3"} << 5.0 << -1 << 0.0;
        QTest::newRow("lengths absent") << QStringList{"", "x"} << 0.0 << -1 << 0.0;
        QTest::newRow("fractional lengths") << QStringList{"61.3", "10"} << 61.3 << 1 << 0.0;
    }

    void spotOnTimeLine()
    {
        QFETCH(QStringList, lengths);
        QFETCH(double, t);
        QFETCH(int, index);
        QFETCH(double, offset);
        const auto spot = VLMRecordingTimeline::spotOf(videos(lengths), t);
        QCOMPARE(spot.has_value(), index >= 0);
        if (spot) {
            QCOMPARE(int(spot->index), index);
            QCOMPARE(spot->offset, offset);
        }
        // And back: the time line's second of that spot.
        if (spot)
            QCOMPARE(VLMRecordingTimeline::recordingTime(videos(lengths), spot->index, spot->offset), t);
    }

    void pageOfSecond_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<int>("page"); // -1: none
        QTest::newRow("before the first") << 0.5 << -1;
        QTest::newRow("start of a page") << 1.0 << 0;
        QTest::newRow("just before the next") << 2.499 << 0;
        QTest::newRow("start of the next") << 2.5 << 1;
        QTest::newRow("last page for ever") << 1e9 << 2;
    }

    void pageOfSecond()
    {
        QFETCH(double, t);
        QFETCH(int, page);
        const auto found = VLMRecordingTimeline::pageAt(pages({"1.000000", "2.500000", "61.300000"}), t);
        QCOMPARE(found ? int(*found) : -1, page);
    }

    void paneLayouts()
    {
        const QSize size(1000, 650);
        // Layout 1: slides big on the left, video small at the top right above the side panel.
        QCOMPARE(VLMLiveHistoryViewController::paneRect(Pane::Pager, 1, true, size), QRect(0, 0, 700, 600));
        QCOMPARE(VLMLiveHistoryViewController::paneRect(Pane::Player, 1, true, size), QRect(700, 0, 300, 260));
        QCOMPARE(VLMLiveHistoryViewController::paneRect(Pane::Side, 1, true, size), QRect(700, 260, 300, 390));
        QCOMPARE(VLMLiveHistoryViewController::paneRect(Pane::Chooser, 1, true, size), QRect(0, 600, 700, 50));
        // Layout 2 swaps only player and pager.
        QCOMPARE(VLMLiveHistoryViewController::paneRect(Pane::Pager, 2, true, size), QRect(700, 0, 300, 260));
        QCOMPARE(VLMLiveHistoryViewController::paneRect(Pane::Player, 2, true, size), QRect(0, 0, 700, 600));
        QCOMPARE(VLMLiveHistoryViewController::paneRect(Pane::Side, 2, true, size), QRect(700, 260, 300, 390));
        // Without a timeline the player is big and the side panel runs the full height.
        QCOMPARE(VLMLiveHistoryViewController::paneRect(Pane::Player, 1, false, size), QRect(0, 0, 700, 600));
        QCOMPARE(VLMLiveHistoryViewController::paneRect(Pane::Side, 1, false, size), QRect(700, 0, 300, 650));
        QVERIFY(VLMLiveHistoryViewController::paneRect(Pane::Pager, 1, false, size).isNull());
    }

    void coursePageAddress_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("liveId");
        QTest::addColumn<QString>("expected"); // empty: no page
        QTest::newRow("https site gets the token")
            << "https://www.example.org/"
            << "/live/summary"
            << "531"
            << "https://www.example.org/api/v1/live/summary?live_id=531&platform=osx&accesstoken=t%2Bk%26%3D";
        QTest::newRow("plain http gets no token") << "http://127.0.0.1:9"
                                                  << "live/info"
                                                  << "531"
                                                  << "http://127.0.0.1:9/api/v1/live/info?live_id=531&platform=osx";
        QTest::newRow("values and path are encoded")
            << "https://www.example.org"
            << "/a b?accesstoken=x#f"
            << "5&x=1"
            << "https://www.example.org/api/v1/a%20b%3Faccesstoken=x%23f?live_id=5%26x%3D1&platform=osx&accesstoken="
               "t%2Bk%26%3D";
        QTest::newRow("no page path") << "https://www.example.org"
                                      << ""
                                      << "531"
                                      << "";
        QTest::newRow("site elsewhere over http") << "http://www.example.org"
                                                  << "/p"
                                                  << "531"
                                                  << "";
    }

    void coursePageAddress()
    {
        QFETCH(QString, site);
        QFETCH(QString, path);
        QFETCH(QString, liveId);
        QFETCH(QString, expected);
        const QString saved = AppSettings::value(AppSettings::kWebSite);
        AppSettings::setValue(AppSettings::kWebSite, site);
        const auto url = VLMCoursePage::urlFor(path, liveId, QStringLiteral("t+k&="));
        AppSettings::setValue(AppSettings::kWebSite, saved);
        QCOMPARE(url ? url->toString(QUrl::FullyEncoded) : QString(), expected);
    }

    // Two real two-second videos and four pages (0, 1.5, 2.5, 3.2 s): one time line, the pager follows it.
    void playsRecordingAsOneTimeLine()
    {
        AppRoot root(m_session);
        PZSingleton *session = PZSingleton::getInstance();
        VLMLiveHistoryViewController *viewer = open(QStringLiteral("531"));
        QVERIFY(viewer);
        QCOMPARE(viewer->videoArr().size(), 2);
        QCOMPARE(viewer->videoArr().first().isSelect, QStringLiteral("1"));
        QCOMPARE(viewer->currentLayout(), 1);
        VLMTileLineViewController *pager = viewer->pptVC();
        QVERIFY(pager);
        QCOMPARE(pager->countLabel()->text(), QStringLiteral("1/4"));
        QVERIFY(pager->lastBtn()->isHidden() && !pager->nextBtn()->isHidden());
        QVERIFY(viewer->selectVC()->updataLayoutBtn()->isEnabled());
        QCOMPARE(viewer->pptVC()->geometry().width(), qRound(viewer->width() * 0.7));

        VLMVideoPlayViewController *player = viewer->videoPlayVC();
        WAIT_VERIFY(player->player()->isPlaying());
        QVERIFY(player->hasTimer());

        // A second in the second video: the player moves there, the chooser marks it, the pager shows its page.
        player->videoGoToTime(3.2);
        QCOMPARE(player->currentIndex(), 1);
        QVERIFY(player->player()->source().toString().endsWith(QLatin1String("/records/531/part2.mp4")));
        QCOMPARE(viewer->selectVC()->videoArr().at(1).isSelect, QStringLiteral("1"));
        QCOMPARE(viewer->selectVC()->videoArr().at(0).isSelect, QStringLiteral("2"));
        WAIT_COMPARE(pager->countLabel()->text(), QStringLiteral("4/4"));
        QVERIFY(player->recordingTime() >= 3.2);
        QVERIFY(!pager->lastBtn()->isHidden() && pager->nextBtn()->isHidden());

        // The last video plays out and stays: no switch, the progress timer goes on.
        WAIT_VERIFY(!player->player()->isPlaying());
        TestSupport::quietWindow(1200);
        QCOMPARE(player->currentIndex(), 1);
        QVERIFY(player->hasTimer());

        // "上一页" seeks back into the first video; it then plays to its end and the second one follows.
        pager->lastBtnClick();
        pager->lastBtnClick();
        QCOMPARE(pager->countLabel()->text(), QStringLiteral("2/4"));
        QCOMPARE(player->currentIndex(), 0);
        QCOMPARE(viewer->selectVC()->videoArr().at(0).isSelect, QStringLiteral("1"));
        WAIT_COMPARE(player->currentIndex(), 1);
        QCOMPARE(viewer->selectVC()->videoArr().at(1).isSelect, QStringLiteral("1"));
        WAIT_VERIFY(player->player()->isPlaying());

        // Picking video 1 in the chooser starts it and takes the pager back to page 1 at once.
        viewer->selectVC()->pickItem(0);
        QCOMPARE(player->currentIndex(), 0);
        QCOMPARE(pager->countLabel()->text(), QStringLiteral("1/4"));

        // Two swaps return to the first layout exactly.
        const QRect pagerAt = pager->geometry();
        viewer->selectVC()->updateLayoutBtnClick();
        QCOMPARE(viewer->currentLayout(), 2);
        QCOMPARE(player->geometry(), pagerAt);
        viewer->selectVC()->updateLayoutBtnClick();
        QCOMPARE(viewer->currentLayout(), 1);
        QCOMPARE(pager->geometry(), pagerAt);

        // The window's close button: "取消" leaves it running, "确定" closes it cleanly.
        auto *window = qobject_cast<QWidget *>(session->liveHistoryWindowVC());
        QPointer<QWidget> gone(window);
        window->close();
        QVERIFY(window->isVisible());
        QCOMPARE(m_alerts.last(), QStringLiteral("您确定要退出录播?"));
        QVERIFY(player->hasTimer() && viewer->chatVC()->chatVC()->isPolling());
        m_alerts.answer = 1;
        window->close();
        WAIT_VERIFY(!session->liveHistoryVC() && !session->liveHistoryWindowVC());
        QVERIFY(session->currentLiveID().isEmpty() && !session->liveInfo());
        WAIT_VERIFY(!gone);
    }

    // A recording of one embedded video, the live's switches off: no pager, no swap, sharing and tipping refused.
    void recordingWithoutTimeline()
    {
        AppRoot root(m_session);
        VLMLiveHistoryViewController *viewer = open(QStringLiteral("532"));
        QVERIFY(viewer);
        QCOMPARE(viewer->videoArr().size(), 1);
        QVERIFY(!viewer->pptVC());
        QVERIFY(!viewer->selectVC()->updataLayoutBtn()->isEnabled());
        viewer->selectVC()->updateLayoutBtnClick();
        QCOMPARE(viewer->currentLayout(), 1);
        QCOMPARE(viewer->chatVC()->height(), viewer->height());
        QCOMPARE(viewer->selectVC()->collectionView()->count(), 1);
        QCOMPARE(viewer->selectVC()->collectionView()->item(0)->text(), QStringLiteral("1"));

        viewer->selectVC()->shareBtnClick();
        QCOMPARE(m_alerts.last(), QStringLiteral("此直播不允许分享"));
        viewer->selectVC()->dashangBtnClick();
        QCOMPARE(m_alerts.last(), QStringLiteral("此直播不允许打赏"));
        QVERIFY(!viewer->selectVC()->dsvc());
        // Course pages: the live has no paths, so nothing is loaded.
        viewer->chatVC()->selectBtnClick(VLMVideoRightViewController::kConclusionTab);
        QVERIFY(viewer->chatVC()->pageUrl().isEmpty());
        QCOMPARE(viewer->chatVC()->pageLoads(), 0);
        closeViewer();
    }

    void sidePanelAndTip()
    {
        AppRoot root(m_session);
        VLMLiveHistoryViewController *viewer = open(QStringLiteral("531"));
        QVERIFY(viewer);
        VLMVideoRightViewController *side = viewer->chatVC();
        QVERIFY(side->chatVC()->isVisible() && !side->webView()->isVisible());
        side->selectBtnClick(VLMVideoRightViewController::kConclusionTab);
        QVERIFY(!side->chatVC()->isVisible() && side->webView()->isVisible());
        QCOMPARE(side->pageUrl().path(), QStringLiteral("/api/v1/live/summary"));
        QVERIFY(side->pageView());
        WAIT_COMPARE(side->pageView()->url(), side->pageUrl());
        QCOMPARE(QUrlQuery(side->pageUrl()).queryItemValue(QStringLiteral("live_id")), QStringLiteral("531"));
        side->selectBtnClick(VLMVideoRightViewController::kConclusionTab);
        QCOMPARE(side->pageLoads(), 1);
        side->selectBtnClick(VLMVideoRightViewController::kIntroductionTab);
        side->selectBtnClick(VLMVideoRightViewController::kConclusionTab);
        QCOMPARE(side->pageLoads(), 3);
        side->selectBtnClick(VLMVideoRightViewController::kTopicTab);
        QVERIFY(side->chatVC()->isVisible() && !side->webView()->isVisible());
        // The hidden thread kept polling all along.
        QVERIFY(side->chatVC()->isPolling());
        WAIT_VERIFY(side->chatVC()->tableView()->count() > 0);

        viewer->selectVC()->dashangBtnClick();
        VLMDaShangViewController *tip = viewer->selectVC()->dsvc();
        QVERIFY(tip && tip->isVisible());
        QCOMPARE(tip->liveID(), QStringLiteral("531"));
        QCOMPARE(tip->geometry(), viewer->rect());
        tip->closeBtnClick();
        viewer->selectVC()->dashangBtnClick();
        QCOMPARE(viewer->selectVC()->dsvc(), tip);
        QVERIFY(tip->isVisible());
        closeViewer();
    }

    // The time label of the last video, position and length counted alike in whole seconds: paused within it, and
    // played to its end (the player stops on its last frame, a little short of the length).
    void timeLabel_data()
    {
        QTest::addColumn<double>("pausedAt"); // seconds; below 0: played to the end
        QTest::addColumn<QString>("shown");
        QTest::newRow("middle") << 1.2 << "00:01 / 00:02";
        QTest::newRow("end") << -1.0 << "00:02 / 00:02";
    }
    void timeLabel()
    {
        QFETCH(double, pausedAt);
        QFETCH(QString, shown);
        AppRoot root(m_session);
        VLMLiveHistoryViewController *viewer = open(QStringLiteral("531"));
        QVERIFY(viewer);
        VLMVideoPlayViewController *pane = viewer->videoPlayVC();
        MediaPlayback *player = pane->player();
        auto *time = pane->findChild<QLabel *>(QStringLiteral("timeLabel"));
        QVERIFY(time);
        WAIT_VERIFY(player->isPlaying());
        viewer->selectVC()->pickItem(1);
        WAIT_VERIFY(player->isPlaying() && player->duration() > 0);
        if (pausedAt >= 0) {
            player->pause();
            player->seek(pausedAt);
            WAIT_VERIFY(qAbs(player->position() - pausedAt) < 0.05);
        } else {
            WAIT_VERIFY(!player->isPlaying());
        }
        WAIT_COMPARE(time->text(), shown);
        closeViewer();
    }

    // The player's own controls in the big pane: pause holds the page, the position slider moves the video and
    // the pager at once, volume and mute reach the player, full screen takes the video pane alone.
    void playerControls()
    {
        AppRoot root(m_session);
        VLMLiveHistoryViewController *viewer = open(QStringLiteral("531"));
        QVERIFY(viewer);
        viewer->selectVC()->updateLayoutBtnClick();
        VLMVideoPlayViewController *pane = viewer->videoPlayVC();
        VLMTileLineViewController *pager = viewer->pptVC();
        MediaPlayback *player = pane->player();
        QWidget *view = pane->findChild<QWidget *>(QStringLiteral("MediaPlaybackView"));
        auto *playPause = pane->findChild<QToolButton *>(QStringLiteral("playPauseButton"));
        auto *mute = pane->findChild<QToolButton *>(QStringLiteral("muteButton"));
        auto *fullScreen = pane->findChild<QToolButton *>(QStringLiteral("fullScreenButton"));
        auto *position = pane->findChild<QSlider *>(QStringLiteral("positionSlider"));
        auto *volume = pane->findChild<QSlider *>(QStringLiteral("volumeSlider"));
        auto *time = pane->findChild<QLabel *>(QStringLiteral("timeLabel"));
        QVERIFY(view && playPause && mute && fullScreen && position && volume && time);
        // Picture buttons, each with its action named.
        for (QToolButton *button : {playPause, mute, fullScreen}) {
            QVERIFY(button->isVisible() && button->text().isEmpty());
            QVERIFY(!button->icon().pixmap(QSize(18, 18)).isNull());
        }
        QVERIFY(volume->isVisible());
        WAIT_VERIFY(player->isPlaying());
        QCOMPARE(playPause->toolTip(), QStringLiteral("暂停"));

        // Pause holds the video and its page while the progress timer goes on.
        QTest::mouseClick(playPause, Qt::LeftButton);
        WAIT_VERIFY(!player->isPlaying());
        QCOMPARE(playPause->toolTip(), QStringLiteral("播放"));
        TestSupport::quietWindow(100);
        const QString pausedPage = pager->countLabel()->text();
        const double pausedAt = player->position();
        TestSupport::quietWindow(VLMVideoPlayViewController::kProgressIntervalMs + 500);
        QVERIFY(pane->hasTimer());
        QCOMPARE(pager->countLabel()->text(), pausedPage);
        QVERIFY(qAbs(player->position() - pausedAt) < 0.1);

        // The position slider spans the video playing (the first, or the second on a slow machine); a press shows
        // that second's page at once and leaves the player paused. Near the end and near the start of either video
        // the pages differ.
        WAIT_VERIFY(position->maximum() >= 1900);
        const qsizetype video = pane->currentIndex();
        auto pageAtSlider = [&] {
            const double t =
                VLMRecordingTimeline::recordingTime(pane->videoArr(), video, position->sliderPosition() / 1000.0);
            return QStringLiteral("%1/4").arg(*VLMRecordingTimeline::pageAt(pager->timelineArr(), t) + 1);
        };
        QTest::mouseClick(position, Qt::LeftButton, {}, QPoint(position->width() * 9 / 10, position->height() / 2));
        const QString late = pageAtSlider();
        QCOMPARE(pager->countLabel()->text(), late);
        QVERIFY(!player->isPlaying());
        WAIT_VERIFY(player->position() > 1.5 && player->position() < 2.0);
        WAIT_COMPARE(time->text(), QStringLiteral("00:01 / 00:02"));
        TestSupport::quietWindow(VLMVideoPlayViewController::kProgressIntervalMs + 200);
        QCOMPARE(pager->countLabel()->text(), late);
        QTest::mouseClick(position, Qt::LeftButton, {}, QPoint(position->width() / 20, position->height() / 2));
        QVERIFY(pageAtSlider() != late);
        QCOMPARE(pager->countLabel()->text(), pageAtSlider());
        WAIT_VERIFY(player->position() < 0.3);
        QCOMPARE(pane->currentIndex(), video);
        QTest::mouseClick(playPause, Qt::LeftButton);
        WAIT_VERIFY(player->isPlaying());

        // Volume and mute reach the player; turning the volume up by hand is heard again.
        QCOMPARE(player->volume(), 1.0);
        QTest::mouseClick(volume, Qt::LeftButton, {}, QPoint(volume->width() * 3 / 10, volume->height() / 2));
        QVERIFY2(qAbs(player->volume() - 0.3) < 0.1, qPrintable(QString::number(player->volume())));
        QTest::mouseClick(mute, Qt::LeftButton);
        QVERIFY(player->isMuted());
        QCOMPARE(mute->toolTip(), QStringLiteral("取消静音"));
        QTest::mouseClick(volume, Qt::LeftButton, {}, QPoint(volume->width() * 7 / 10, volume->height() / 2));
        QVERIFY(!player->isMuted());
        QVERIFY(player->volume() > 0.5);
        QCOMPARE(mute->toolTip(), QStringLiteral("静音"));

        // Full screen shows the video pane alone; the viewer's window stays as it was. The toggle and Escape put it
        // back in its pane.
        QWidget *window = viewer->window();
        const QRect paneRect = pane->rect();
        QCOMPARE(fullScreen->toolTip(), QStringLiteral("全屏"));
        for (bool byEscape : {false, true}) {
            QTest::mouseClick(fullScreen, Qt::LeftButton);
            QVERIFY(player->isFullScreen());
            QVERIFY(view->isWindow() && view->isFullScreen() && view->isVisible());
            WAIT_COMPARE(view->size(), view->screen()->geometry().size());
            QVERIFY(!window->isFullScreen());
            QCOMPARE(fullScreen->toolTip(), QStringLiteral("退出全屏"));
            if (byEscape)
                QTest::keyClick(view, Qt::Key_Escape);
            else
                QTest::mouseClick(fullScreen, Qt::LeftButton);
            QVERIFY(!player->isFullScreen());
            QVERIFY(!view->isWindow() && view->isVisible());
            QCOMPARE(view->parentWidget(), pane);
            WAIT_COMPARE(view->geometry(), paneRect);
            QCOMPARE(fullScreen->toolTip(), QStringLiteral("全屏"));
        }
        closeViewer();
    }

    // The slide pane shows the whole page with its aspect kept, at every size it takes: at start, after a layout
    // swap and after the window was resized.
    void slidePageFitsItsPane()
    {
        AppRoot root(m_session);
        VLMLiveHistoryViewController *viewer = open(QStringLiteral("531"));
        QVERIFY(viewer);
        VLMPageImageView *page = viewer->pptVC()->pptImageView();
        // The placeholder's corner is its plain backdrop, whatever its size.
        const QColor placeholder = RemoteImage::defaultImage(QSize(40, 40)).toImage().pixelColor(1, 1);
        WAIT_VERIFY(page->picture().toImage().pixelColor(1, 1) != placeholder);
        QCOMPARE(page->picture().size(), QSize(320, 240));
        const QColor colour = page->picture().toImage().pixelColor(1, 1);

        auto fits = [&](const char *when) {
            QTest::qWait(50);
            const QRect shown = page->pictureRect();
            const QString what = QString::fromLatin1(when)
                                 + QStringLiteral(": page %1x%2 in %3x%4")
                                       .arg(shown.width())
                                       .arg(shown.height())
                                       .arg(page->width())
                                       .arg(page->height());
            QVERIFY2(page->rect().contains(shown), qPrintable(what));
            QVERIFY2(shown.width() == page->width() || shown.height() == page->height(), qPrintable(what));
            QVERIFY2(qAbs(shown.width() * 3 - shown.height() * 4) <= 4, qPrintable(what));
            // What is drawn: the page's four corners, and black beside it.
            const QImage drawn = page->grab().toImage();
            const qreal ratio = drawn.devicePixelRatio();
            for (const QPoint &corner : {shown.topLeft() + QPoint(2, 2), shown.topRight() + QPoint(-2, 2),
                                         shown.bottomLeft() + QPoint(2, -2), shown.bottomRight() + QPoint(-2, -2)})
                QVERIFY2(drawn.pixelColor(corner * ratio) == colour, qPrintable(what));
            if (shown.left() > 2)
                QCOMPARE(drawn.pixelColor(QPoint(1, page->height() / 2) * ratio), QColor(Qt::black));
            if (shown.top() > 2)
                QCOMPARE(drawn.pixelColor(QPoint(page->width() / 2, 1) * ratio), QColor(Qt::black));
        };
        fits("layout 1");
        viewer->selectVC()->updateLayoutBtnClick();
        fits("layout 2");
        viewer->window()->resize(viewer->window()->minimumSize());
        WAIT_VERIFY(viewer->width() == viewer->window()->minimumWidth());
        fits("smaller window, layout 2");
        viewer->selectVC()->updateLayoutBtnClick();
        fits("smaller window, layout 1");
        closeViewer();
    }

    // Older comments also come on a wheel or a bar action at the top where the bar cannot move, as when the first
    // page does not fill the list.
    void olderCommentsWhenTheListIsNotFull()
    {
        // 8 more comments beside the 4 of the demo data: the first page holds the newest 10.
        const QString other = m_standin.issueTokens(QStringLiteral("10002")).access;
        for (int i = 1; i <= 8; ++i)
            QVERIFY(!TestSupport::postComment(m_standin, other, QStringLiteral("7531"), QStringLiteral("补充%1").arg(i))
                         .isEmpty());
        const LiveContext live = recordedLive(QStringLiteral("531"), QStringLiteral("7531"));
        VLMVideoChatViewController chat(m_session, live);
        chat.resize(320, 1600);
        chat.show();
        WAIT_COMPARE(chat.tableView()->count(), 10);
        WAIT_VERIFY(!chat.thread()->isLoading());
        QScrollBar *bar = chat.tableView()->verticalScrollBar();
        QCOMPARE(bar->maximum(), 0);
        auto olderRequests = [this] {
            int n = 0;
            for (const standin::Request &r : m_standin.http().requestsFor(QStringLiteral("/api/v1/topiclist")))
                n += r.param(QStringLiteral("prev")) == QLatin1String("1");
            return n;
        };
        const int before = olderRequests();

        // A wheel upwards over the list.
        QWidget *list = chat.tableView()->viewport();
        const QPointF at(list->width() / 2.0, 20);
        QWheelEvent wheel(at, list->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(list, &wheel);
        WAIT_COMPARE(chat.tableView()->count(), 12);
        QCOMPARE(olderRequests(), before + 1);
        WAIT_VERIFY(!chat.thread()->isLoading());

        // The bar's up arrow pressed at its top asks again (nothing older is left).
        chat.resize(320, 300);
        WAIT_VERIFY(bar->maximum() > 0);
        bar->setValue(0);
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        WAIT_COMPARE(olderRequests(), before + 2);
        QCOMPARE(chat.tableView()->count(), 12);
        chat.removeTimer();
    }

    // The comment thread beside a recording is as wide as the window leaves it (at the viewer's default size on a
    // small screen, narrower than the widest lines): each comment's lines fit its bubble, which the row shows whole,
    // and they are laid out again in the same rows when the thread gets wider or narrower.
    void commentLinesFitTheThreadAsItsWidthChanges()
    {
        const QString other = m_standin.issueTokens(QStringLiteral("10002")).access;
        const QString text = QStringLiteral("ST 段抬高要结合导联分布和临床症状一起判断，不能只看一个导联的变化。");
        QVERIFY(!TestSupport::postComment(m_standin, other, QStringLiteral("7541"), text).isEmpty());
        const LiveContext live = recordedLive(QStringLiteral("541"), QStringLiteral("7541"));
        VLMVideoChatViewController chat(m_session, live);
        chat.resize(256, 400);
        chat.show();
        WAIT_COMPARE(chat.tableView()->count(), 1);
        QWidget *row = chat.tableView()->itemWidget(chat.tableView()->item(0));
        auto *content = row->findChild<QLabel *>(QStringLiteral("contentLabel"));
        QVERIFY(content);
        const auto linesFit = [&] {
            QCoreApplication::processEvents();
            const int width = VLMVideoChatViewController::textWidthFor(chat.tableView()->viewport()->width());
            const QFontMetricsF metrics(content->font());
            for (const QString &line : content->text().split(QLatin1Char('\n')))
                if (metrics.horizontalAdvance(line) > width)
                    return false;
            // The bubble is as wide as its lines need and lies inside the row.
            const QRect bubble(content->mapTo(row, QPoint()), content->size());
            return content->width() >= content->sizeHint().width() && row->rect().contains(bubble)
                   && content->height() >= content->sizeHint().height()
                   && chat.tableView()->item(0)->sizeHint().height() >= content->sizeHint().height();
        };
        QVERIFY(VLMVideoChatViewController::textWidthFor(chat.tableView()->viewport()->width())
                < VLMVideoChatViewController::kTextWidth);
        WAIT_VERIFY(linesFit());
        QCOMPARE(content->text().remove(QLatin1Char('\n')), text);
        const auto firstLine = [content] { return content->text().section(QLatin1Char('\n'), 0, 0).size(); };
        const qsizetype narrowLine = firstLine();

        chat.resize(480, 400);
        WAIT_VERIFY(linesFit());
        QVERIFY(firstLine() > narrowLine);
        chat.resize(200, 400);
        WAIT_VERIFY(linesFit());
        QVERIFY(firstLine() < narrowLine);
        QCOMPARE(chat.tableView()->itemWidget(chat.tableView()->item(0)), row);
        chat.removeTimer();
    }

    void longCommentsAreShownCutAndRowsAreMadeOnce()
    {
        // A comment far longer than a row shows.
        const qsizetype max = VLMVideoChatViewController::kMaxShownChars;
        const QString head(max - 2, QChar(u'评'));
        const QString full = head + QStringLiteral("e\u0301") + QString(300 * 1000, QChar(u'长'));
        const QString other = m_standin.issueTokens(QStringLiteral("10002")).access;
        QVERIFY(!TestSupport::postComment(m_standin, other, QStringLiteral("7540"), QStringLiteral("短评")).isEmpty());
        QVERIFY(!TestSupport::postComment(m_standin, other, QStringLiteral("7540"), full).isEmpty());
        const LiveContext live = recordedLive(QStringLiteral("540"), QStringLiteral("7540"));
        VLMVideoChatViewController chat(m_session, live);
        chat.resize(320, 600);
        chat.show();
        WAIT_COMPARE(chat.tableView()->count(), 2);
        WAIT_VERIFY(!chat.thread()->isLoading());
        QCOMPARE(chat.thread()->dataSource().at(1).content, full);
        QWidget *longRow = chat.tableView()->itemWidget(chat.tableView()->item(1));
        // Whole lines of its start, the last ending in "…", all of them inside the row.
        QLabel *content = longRow->findChild<QLabel *>(QStringLiteral("contentLabel"));
        QCOMPARE(content->text(), VLMVideoChatViewController::shownText(full));
        QVERIFY(content->text().endsWith(QStringLiteral("评评…")));
        const int needed =
            content->wordWrap() ? content->heightForWidth(content->width()) : content->sizeHint().height();
        QVERIFY(needed <= content->height());
        QVERIFY(content->height() > 900);
        QVERIFY(chat.tableView()->item(1)->sizeHint().height() <= 1000 + 62);

        // The user's own comment adds its row; the rows shown stay as they were made.
        QWidget *shortRow = chat.tableView()->itemWidget(chat.tableView()->item(0));
        chat.chatTextField()->setText(QStringLiteral("我的评论"));
        chat.sendMsgBtnClick();
        WAIT_COMPARE(chat.tableView()->count(), 3);
        QCOMPARE(chat.tableView()->itemWidget(chat.tableView()->item(0)), shortRow);
        QCOMPARE(chat.tableView()->itemWidget(chat.tableView()->item(1)), longRow);
        QCOMPARE(chat.tableView()->itemWidget(chat.tableView()->item(2))->objectName(),
                 QStringLiteral("VLMRightMsgCell"));
        chat.removeTimer();
    }

    void failedAndEmptyRecordings_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("document missing")
            << "unzip_url" << QJsonValue(QStringLiteral("records/none")) << QStringLiteral("视频加载失败");
        QTest::newRow("no videos") << "zip_url" << QJsonValue(QString()) << QStringLiteral("暂无录播");
    }

    void failedAndEmptyRecordings()
    {
        QFETCH(QString, field);
        QFETCH(QJsonValue, value);
        QFETCH(QString, message);
        const QJsonObject original = *m_standin.live(QStringLiteral("531"));
        TestSupport::setLiveField(m_standin, QStringLiteral("531"), field, value);
        AppRoot root(m_session);
        PZSingleton *session = PZSingleton::getInstance();
        session->setAlertPresenter(&m_alerts);
        VLMLiveListCellModel entry;
        entry._id = QStringLiteral("531");
        entry.live_status = QStringLiteral("3");
        entry.pushlivetype = QStringLiteral("2");
        session->launchLiveWithLive(entry, nullptr);
        WAIT_VERIFY(m_alerts.texts.contains(message));
        // The sheet's "确定" closed the viewer and cleared the open live.
        WAIT_VERIFY(!session->liveHistoryWindowVC());
        QVERIFY(!session->liveHistoryVC() && !session->liveInfo() && session->currentLiveID().isEmpty());
        TestSupport::setLiveField(m_standin, QStringLiteral("531"), field, original.value(field));
    }

private:
    // The context of a recorded live with its comment topic, as the recording viewer hands it to its comment thread.
    static LiveContext recordedLive(const QString &liveId, const QString &topicId)
    {
        LiveDetailModel detail;
        detail.video._id = liveId;
        detail.topic.topic_id = topicId;
        LiveContext live;
        live.setLiveInfo(detail, std::nullopt);
        return live;
    }

    VLMLiveHistoryViewController *open(const QString &liveId)
    {
        PZSingleton *session = PZSingleton::getInstance();
        // The application root put its own presenter in place.
        session->setAlertPresenter(&m_alerts);
        VLMLiveListCellModel entry;
        entry._id = liveId;
        entry.live_status = QStringLiteral("3");
        entry.pushlivetype = QStringLiteral("2");
        session->launchLiveWithLive(entry, nullptr);
        if (!QTest::qWaitFor(
                [session] {
                    auto *viewer = qobject_cast<VLMLiveHistoryViewController *>(session->liveHistoryVC());
                    return viewer && viewer->videoPlayVC();
                },
                TestSupport::timeoutMs()))
            return nullptr;
        return qobject_cast<VLMLiveHistoryViewController *>(session->liveHistoryVC());
    }

    void closeViewer()
    {
        PZSingleton *session = PZSingleton::getInstance();
        auto *viewer = qobject_cast<VLMLiveHistoryViewController *>(session->liveHistoryVC());
        QVERIFY(viewer);
        QPointer<QWidget> window(viewer->window());
        bool done = false;
        viewer->closeLiveWith([&done] { done = true; });
        QVERIFY(done);
        QVERIFY(!viewer->videoPlayVC()->hasTimer() && !viewer->videoPlayVC()->player()->isPlaying());
        QVERIFY(!viewer->chatVC()->chatVC()->isPolling());
        QVERIFY(!session->liveHistoryVC() && !session->liveHistoryWindowVC());
        QVERIFY(session->currentLiveID().isEmpty() && !session->liveInfo());
        WAIT_VERIFY(!window);
    }

    standin::Standin m_standin;
    TestSupport::TestMode m_testMode; // before the session, whose credential store is then the tests'
    UserSession m_session;
    TestSupport::RecordingAlerts m_alerts;
};

QTEST_MAIN(TstViewer)
#include "tst_viewer.moc"
