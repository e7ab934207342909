// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// Slides: the page state record and its strokes, the page view's mapping between the view and the page, the deck
// mapping, and the slide show in a stand-in room with other members: the presenter pages, draws, clears, plays and
// seeks a page video; viewers follow only the presenter; a late joiner and a viewer whose connection dropped catch
// up; the presenter's deck refresh and restore of the room's page; what the pane shows before and around a page.
#include "content/slides/SlidePageImages.h"
#include "content/slides/SlideSync.h"
#include "content/slides/VLMPDFImageView.h"
#include "content/slides/VLMRightMenuView.h"
#include "content/slides/VLMSlideShowDataEngine.h"
#include "content/slides/VLMSlideShowSlideModel.h"
#include "platform/pagevideo/PageVideoPlayer.h"

#include "SlideRecords.h"
#include "SlideRoom.h"
#include "TestWaits.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QRandomGenerator>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QToolButton>
#include <QWindow>

using namespace roomtest;
using standin::StandinRoom;

namespace {

QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

struct LinesSink : VLMPDFImageViewDelegate {
    QList<QJsonArray> finished;
    void finishDrawWithLines(const QJsonArray &lines) override { finished.append(lines); }
};

SlideSync::PageKeys page(const QString &deck, int n)
{
    return {QStringLiteral("第%1页").arg(n), QString::number(deck.toLongLong() * 100 + n), QStringLiteral("png"),
            SlideRoom::cdn(QStringLiteral("decks/%1/%2.png").arg(deck).arg(n))};
}

// The page counter and the elapsed time side by side: neither covers the other, neither is cut.
void verifyInfoLabelsApart(const VLMSlideShowViewController *pane)
{
    const QLabel *counter = pane->fileNameLabel();
    const QLabel *time = pane->dateLabel();
    QVERIFY(counter->isVisibleTo(pane) && time->isVisibleTo(pane));
    QVERIFY2(!counter->geometry().intersects(time->geometry()), "the elapsed time covers the page counter");
    QVERIFY(counter->width() >= counter->sizeHint().width());
    QVERIFY(time->width() >= time->sizeHint().width());
}

// Strokes of points scattered over the page, as a flood would send them.
QJsonArray scattered(int count, int pointsEach, int width, const QSizeF &pageSize)
{
    QRandomGenerator random(11);
    QJsonArray lines;
    for (int i = 0; i < count; ++i) {
        QJsonObject stroke = SlideSync::newStroke(width, QColor(0, 0, 255));
        QJsonArray line;
        for (int k = 0; k < pointsEach; ++k)
            line.append(
                SlideSync::pointJson(QPointF(random.bounded(pageSize.width()), random.bounded(pageSize.height()))));
        stroke.insert(QStringLiteral("line"), line);
        lines.append(stroke);
    }
    return lines;
}

// The same strokes on a page image of twice the resolution.
QJsonArray doubled(const QJsonArray &lines)
{
    QJsonArray result;
    for (const QJsonValue &record : lines) {
        QJsonObject stroke = record.toObject();
        QJsonArray line;
        for (const QJsonValue &point : stroke.value(QStringLiteral("line")).toArray())
            line.append(SlideSync::pointJson(*SlideSync::pointFrom(point) * 2));
        stroke.insert(QStringLiteral("line"), line);
        result.append(stroke);
    }
    return result;
}

} // namespace

class TstSlides : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { m_room.start(); }
    void cleanup()
    {
        m_room.reset();
        SlidePageImages::shared()->clear();
    }

    // ---- the record ----

    void colourTexts_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("text");
        QTest::newRow("red") << QColor(255, 0, 0) << "0xff0000";
        QTest::newRow("two digits") << QColor(10, 0, 200) << "0x0a00c8";
        QTest::newRow("grey") << QColor::fromRgbF(0.5f, 0.5f, 0.5f) << "0x7f7f7f";
    }
    void colourTexts()
    {
        QFETCH(QColor, colour);
        QFETCH(QString, text);
        QCOMPARE(SlideSync::colorText(colour), text);
        QCOMPARE(SlideSync::colorText(SlideSync::colorFrom(text)), text);
    }

    void receivedValuesAreReadAsTextsOrNumbers()
    {
        QCOMPARE(SlideSync::colorFrom(QJsonValue(QStringLiteral("00ff00"))), QColor(0, 255, 0));
        QCOMPARE(SlideSync::colorFrom(QJsonValue(0x0000ff)), QColor(0, 0, 255));
        QCOMPARE(SlideSync::colorFrom(QJsonValue(QStringLiteral("blue"))), QColor(255, 0, 0));
        QCOMPARE(SlideSync::pointFrom(QJsonArray{12.5, QStringLiteral("7.0")}), QPointF(12.5, 7.0));
        QCOMPARE(SlideSync::pointFrom(QJsonArray{QStringLiteral("1.0"), 0, 3}), QPointF(1, 3)); // first and last
        QVERIFY(!SlideSync::pointFrom(QJsonArray{1}));
        QVERIFY(!SlideSync::pointFrom(QJsonArray{QStringLiteral("x"), 1}));
        // Number texts as any member may write them; no infinities, nothing half read.
        for (const auto &[text, number] : {std::pair{" 12.5 ", 12.5}, std::pair{"+3", 3.0}, std::pair{"-0.5", -0.5},
                                           std::pair{"1e2", 100.0}, std::pair{".5", 0.5}})
            QCOMPARE(SlideSync::numberFrom(QString::fromLatin1(text)), std::optional<double>(number));
        for (const char *text : {"", " ", "1.5x", "inf", "nan", "1e999", "--1", "+-1", "0x10"})
            QVERIFY2(!SlideSync::numberFrom(QString::fromLatin1(text)), text);
        QVERIFY(!SlideSync::numberFrom(QString(100, QLatin1Char('9')) + QStringLiteral("x")));
        // Malformed points are skipped; a stroke with none left is not drawn.
        const auto stroke = SlideSync::strokeFrom(json(R"({"type":"line","size":"6","color":"0x00ff00",
            "line":[["1.0","2.0"],[3],"bad",[5,6]]})"));
        QVERIFY(stroke);
        QCOMPARE(stroke->points, (QList<QPointF>{QPointF(1, 2), QPointF(5, 6)}));
        QCOMPARE(stroke->width, 6.0);
        QVERIFY(!SlideSync::strokeFrom(json(R"({"line":[[1]]})")));
    }

    void onlyWebAddressesAreTaken_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("taken");
        QTest::newRow("https") << "https://cdn.example.org/a/1.png" << true;
        QTest::newRow("http") << "http://127.0.0.1:8000/cdn/1.png" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("relative") << "decks/1.png" << false;
        QTest::newRow("no host") << "https:///x.png" << false;
        QTest::newRow("empty") << "" << false;
    }
    void onlyWebAddressesAreTaken()
    {
        QFETCH(QString, address);
        QFETCH(bool, taken);
        QCOMPARE(SlideSync::isWebUrl(address), taken);
    }

    void deckMapping()
    {
        QJsonArray list;
        for (int i = 0; i < 12; ++i)
            list.append(QJsonObject{{QStringLiteral("id"), 100 + i}, {QStringLiteral("release"), 1}});
        const QJsonObject reply{{QStringLiteral("data"), QJsonObject{{QStringLiteral("list"), list}}}};
        const QList<VLMSlideShowSlideModel> deck = SlideDeck::fromReply(reply);
        QCOMPARE(deck.size(), 12);
        QCOMPARE(deck.first().orderNumber, QStringLiteral("1"));
        QCOMPARE(deck.last().orderNumber, QStringLiteral("12"));
        QCOMPARE(deck.last()._id, QStringLiteral("111"));
        QCOMPARE(deck.last()._release, QStringLiteral("1"));
        QVERIFY(deck.first().videoPaths().isEmpty());
        // One element without an id empties the deck.
        list.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("x")}});
        QVERIFY(
            SlideDeck::fromReply({{QStringLiteral("data"), QJsonObject{{QStringLiteral("list"), list}}}}).isEmpty());
        QVERIFY(SlideDeck::fromReply({{QStringLiteral("data"), QJsonObject{}}}).isEmpty());
    }

    void idsInPathsAreOneSegment()
    {
        QCOMPARE(ApiPath::withId("/api/v1/filelist/", QStringLiteral("501")), QStringLiteral("/api/v1/filelist/501"));
        QCOMPARE(ApiPath::withId("/api/v1/filelist/", QStringLiteral("../v2/select/file?x=1")),
                 QStringLiteral("/api/v1/filelist/..%2Fv2%2Fselect%2Ffile%3Fx%3D1"));
    }

    // ---- the page view ----

    void mappingBetweenViewAndPage()
    {
        const QSizeF image(1000, 500);
        // 800 x 600: s = 0.8, margins of 100 above and below.
        QCOMPARE(*VLMPDFImageView::toPage(QPointF(400, 300), QSizeF(800, 600), image), QPointF(500, 250));
        QCOMPARE(*VLMPDFImageView::toView(QPointF(500, 250), QSizeF(800, 600), image), QPointF(400, 300));
        // The same page point in 400 x 400: s = 0.4, margins of 100.
        QCOMPARE(*VLMPDFImageView::toView(QPointF(500, 250), QSizeF(400, 400), image), QPointF(200, 200));
        QCOMPARE(*VLMPDFImageView::toView(QPointF(0, 0), QSizeF(400, 400), image), QPointF(0, 100));
        // The margin lies outside the page.
        QVERIFY(VLMPDFImageView::toPage(QPointF(10, 20), QSizeF(800, 600), image)->y() < 0);
        QVERIFY(!VLMPDFImageView::toPage(QPointF(1, 1), QSizeF(800, 600), QSizeF()));
    }

    void drawingInPageCoordinates()
    {
        VLMPDFImageView view;
        LinesSink sink;
        view.setDelegate(&sink);
        view.resize(800, 600);
        view.show();
        view.setIsCanDraw(true);
        // No image yet: a press has no place on the page and draws nothing.
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(400, 300));
        QVERIFY(sink.finished.isEmpty());
        // Received strokes wait for the image size.
        view.setLines(strokes(2));
        QCOMPARE(view.placedStrokeCount(), 0);
        view.setImageSize(QSize(1000, 500));
        QCOMPARE(view.placedStrokeCount(), 2);

        view.setLineWidth(6);
        QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(400, 300));
        QTest::mouseMove(&view, QPoint(480, 340));
        QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(480, 340));
        QCOMPARE(sink.finished.size(), 1);
        const QJsonObject drawn = sink.finished.last().last().toObject();
        QCOMPARE(sink.finished.last().size(), 3);
        QCOMPARE(drawn.value(QStringLiteral("size")).toInt(), 6);
        QCOMPARE(drawn.value(QStringLiteral("color")).toString(), QStringLiteral("0xff0000"));
        QCOMPARE(drawn.value(QStringLiteral("line")).toArray().first().toArray(),
                 (QJsonArray{QStringLiteral("500.0"), QStringLiteral("250.0")}));
        // At another size the stroke sits on the same spot of the page.
        view.resize(400, 400);
        const QPainterPath::Element start = view.placedPath(2).elementAt(0);
        QCOMPARE(QPointF(start.x, start.y), QPointF(200, 200));
    }

    // ---- the page's drawing budget ----

    void recordsAreCutToThePageBudget_data()
    {
        QTest::addColumn<int>("strokeCount");
        QTest::addColumn<int>("pointsEach");
        QTest::addColumn<int>("width");
        // Points scattered over the page: long segments, so the stroked length runs out first at any width.
        QTest::newRow("200 x 1,000 points at width 100") << 200 << 1000 << 100;
        QTest::newRow("200 x 1,000 points at width 2") << 200 << 1000 << 2;
        QTest::newRow("one stroke of 20,000 points") << 1 << 20000 << 6;
    }

    void recordsAreCutToThePageBudget()
    {
        QFETCH(int, strokeCount);
        QFETCH(int, pointsEach);
        QFETCH(int, width);
        const QSizeF pageSize(1280, 720);
        // A page as a presenter fills it is taken whole.
        QCOMPARE(SlideSync::pageDrawing(strokes(300), pageSize).lines, strokes(300));

        const QJsonArray lines = scattered(strokeCount, pointsEach, width, pageSize);
        const SlideSync::PageDrawing drawing = SlideSync::pageDrawing(lines, pageSize);
        QVERIFY(drawing.load.fitsPage());
        QVERIFY(drawing.lines != lines);
        // Cut where the budget ends, not before.
        QVERIFY(drawing.load.length > SlideSync::kMaxPageLength * 0.95);
        // The records kept hold exactly the strokes drawn: read again, nothing more is cut.
        const SlideSync::PageDrawing again = SlideSync::pageDrawing(drawing.lines, pageSize);
        QCOMPARE(again.strokes, drawing.strokes);
        QCOMPARE(again.lines, drawing.lines);
        // The budget is the same whatever the page image's resolution, as long as its shape is.
        const SlideSync::PageDrawing twice = SlideSync::pageDrawing(doubled(lines), pageSize * 2);
        QCOMPARE(twice.strokes.size(), drawing.strokes.size());
        QCOMPARE(twice.strokes.last().points.size(), drawing.strokes.last().points.size());
    }

    void thePenStopsAtThePageBudget()
    {
        VLMPDFImageView view;
        LinesSink sink;
        view.setDelegate(&sink);
        view.resize(800, 450);
        view.show();
        view.setImageSize(QSize(1280, 720));
        view.setLines(scattered(200, 1000, 100, QSizeF(1280, 720))); // the page is full
        WAIT_VERIFY(view.isLayerComplete());
        const int kept = int(view.lines().size());
        view.setIsCanDraw(true);
        view.setLineWidth(6);
        // Twenty lines across the page: far more than the budget has left.
        QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(100, 100));
        for (int i = 1; i <= 20; ++i)
            QTest::mouseMove(&view, i % 2 ? QPoint(700, 400) : QPoint(100, 100));
        QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(100, 100));
        QCOMPARE(sink.finished.size(), 1);
        QCOMPARE(sink.finished.last().size(), kept + 1);
        const qsizetype drawn = sink.finished.last().last().toObject().value(QStringLiteral("line")).toArray().size();
        QVERIFY(drawn >= 1 && drawn < 21);
        QVERIFY(view.drawingLoad().fitsPage());
        QVERIFY(view.drawingLoad().length > SlideSync::kMaxPageLength * 0.99);

        // On an empty page the pen draws, and what it drew counts.
        view.removeAllLine();
        QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(100, 100));
        QTest::mouseMove(&view, QPoint(700, 400));
        QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(700, 400));
        QCOMPARE(sink.finished.last().size(), 1);
        QVERIFY(view.drawingLoad().length > 0);
        QCOMPARE(view.placedStrokeCount(), 1);
    }

    void largeLayersArePaintedOffTheMainThread()
    {
        VLMPDFImageView view;
        view.resize(800, 450);
        view.show();
        view.setImageSize(QSize(1280, 720));
        // A small record is painted at once.
        view.setLines(strokes(3));
        QVERIFY(view.isLayerComplete());
        QCOMPARE(view.placedStrokeCount(), 3);

        // A heavy one returns before it is painted, and shows when the worker is done.
        QJsonArray heavy = scattered(8, 30, 20, QSizeF(1280, 720));
        view.setLines(heavy);
        QVERIFY(!view.isLayerComplete());
        QCOMPARE(view.placedStrokeCount(), 0); // the strokes shown before are gone at once
        WAIT_VERIFY(view.isLayerComplete());
        const qsizetype kept = view.lines().size();
        QCOMPARE(view.placedStrokeCount(), kept);
        const QImage shown = view.grab().toImage();
        const QPointF first = *view.getRelativeLocationWith(
            *SlideSync::pointFrom(heavy.first().toObject().value(QStringLiteral("line")).toArray().first()));
        QCOMPARE(shown.pixelColor(first.toPoint()), QColor(0, 0, 255));
        QCOMPARE(kept, heavy.size());

        // A record that adds a small stroke to it paints only that stroke, at once.
        QJsonArray more = view.lines();
        more.append(strokes(1).first());
        view.setLines(more);
        QVERIFY(view.isLayerComplete());
        QCOMPARE(view.placedStrokeCount(), kept + 1);

        // A resize paints everything again on the worker; meanwhile the old layer stays, moved with the page.
        view.resize(400, 225);
        QVERIFY(!view.isLayerComplete());
        QCOMPARE(view.grab().toImage().pixelColor((first / 2).toPoint()), QColor(0, 0, 255));
        WAIT_VERIFY(view.isLayerComplete());
        QCOMPARE(view.placedStrokeCount(), kept + 1);

        // A view closed while its worker paints goes without waiting for it.
        auto *gone = new VLMPDFImageView;
        gone->resize(800, 450);
        gone->setImageSize(QSize(1280, 720));
        gone->setLines(heavy);
        QVERIFY(!gone->isLayerComplete());
        delete gone;
        TestSupport::quietWindow(50);
    }

    void penToolbarActions()
    {
        struct Recorder : VLMRightMenuViewDelegate {
            QList<int> types;
            QColor colour;
            void actionWithType(int type, const QColor &value) override
            {
                types.append(type);
                colour = value;
            }
        } recorder;
        VLMRightMenuView toolbar;
        toolbar.setDelegate(&recorder);
        QCOMPARE(toolbar.markedWidth(), int(VLMRightMenuView::Thin));
        // A colour chosen while the panel is closed still reports.
        toolbar.changeColor(QColor(0, 128, 0));
        toolbar.startDrawBtnClick();
        QVERIFY(toolbar.isOpen());
        toolbar.boldLineBtnClick();
        QCOMPARE(toolbar.markedWidth(), int(VLMRightMenuView::Bold));
        toolbar.clearBtnClick();
        toolbar.closeDraw(); // reports nothing
        QVERIFY(!toolbar.isOpen());
        toolbar.startDrawBtnClick();
        toolbar.closeBtnClick();
        QCOMPARE(recorder.types, (QList<int>{5, 0, 2, 6, 0, 1}));
        QCOMPARE(recorder.colour, QColor());
        QCOMPARE(toolbar.markedWidth(), int(VLMRightMenuView::Bold));
    }

    // ---- in the room ----

    void viewerFollowsThePresenterOnly()
    {
        RoomPeer presenter(m_room.standin, QLatin1String(kSpeaker));
        QVERIFY(presenter.join(QLatin1String(kRoomId)));
        presenter.pushLayout(pptLayout(kSpeaker));
        VLMSlideShowViewController *pane = viewerPane();
        QVERIFY(pane);
        QVERIFY(!pane->isPresenter());
        QVERIFY(pane->rightMenuView()->isHidden() && pane->collectionView()->isHidden());
        QVERIFY(pane->seekSlider()->isHidden() && pane->closePPTBtn()->isHidden());

        presenter.pushMedia(
            SlideSync::pageRecord(page(QStringLiteral("7001"), 1), page(QStringLiteral("7001"), 2).filePath));
        WAIT_COMPARE(pane->shownImageUrl(), page(QStringLiteral("7001"), 1).filePath);
        WAIT_COMPARE(pane->pdfImageView()->imageSize(), QSize(1280, 720));
        // The next page was preloaded: its change shows at once from the cache.
        WAIT_VERIFY(SlidePageImages::shared()->cached(page(QStringLiteral("7001"), 2).filePath));
        presenter.pushMedia(SlideSync::drawRecord(page(QStringLiteral("7001"), 1), strokes(2)));
        WAIT_COMPARE(pane->pdfImageView()->placedStrokeCount(), 2);

        // A page change clears the strokes.
        presenter.pushMedia(SlideSync::pageRecord(page(QStringLiteral("7001"), 2)));
        WAIT_COMPARE(pane->shownImageUrl(), page(QStringLiteral("7001"), 2).filePath);
        QCOMPARE(pane->pdfImageView()->lines().size(), 0);

        // Records from another member, or with a page that is not a web address, change nothing.
        StandinRoom::of(m_room.standin)
            ->injectAs(
                QLatin1String(kGuest),
                QJsonObject{{QStringLiteral("action"), QStringLiteral("push_media_sync")},
                            {QStringLiteral("room_id"), QLatin1String(kRoomId)},
                            {QStringLiteral("params"),
                             QJsonObject{{QStringLiteral("raw"),
                                          SlideSync::drawRecord(page(QStringLiteral("7001"), 3), strokes(1))}}}});
        SlideSync::PageKeys local = page(QStringLiteral("7001"), 2);
        local.filePath = QStringLiteral("file:///etc/passwd");
        presenter.pushMedia(SlideSync::drawRecord(local, strokes(4)));
        presenter.pushMedia(SlideSync::drawRecord(page(QStringLiteral("7001"), 2), strokes(1)));
        WAIT_COMPARE(pane->pdfImageView()->lines().size(), 1);
        QCOMPARE(pane->shownImageUrl(), page(QStringLiteral("7001"), 2).filePath);
    }

    void lateJoinerAndDroppedViewerCatchUp()
    {
        RoomPeer presenter(m_room.standin, QLatin1String(kSpeaker));
        QVERIFY(presenter.join(QLatin1String(kRoomId)));
        const auto pushes = [this] {
            return StandinRoom::of(m_room.standin)
                ->framesOf(QLatin1String(kSpeaker), QStringLiteral("push_media_sync"))
                .size();
        };
        const auto pushedBefore = pushes();
        presenter.pushLayout(pptLayout(kSpeaker));
        presenter.pushMedia(SlideSync::pageRecord(page(QStringLiteral("7001"), 3)));
        presenter.pushMedia(SlideSync::drawRecord(page(QStringLiteral("7001"), 3), strokes(3)));
        WAIT_COMPARE(pushes(), pushedBefore + 2); // the room has them before the viewer joins

        // A late joiner shows the page and every stroke at once.
        VLMSlideShowViewController *pane = viewerPane();
        QVERIFY(pane);
        WAIT_COMPARE(pane->shownImageUrl(), page(QStringLiteral("7001"), 3).filePath);
        WAIT_COMPARE(pane->pdfImageView()->placedStrokeCount(), 3);

        // The connection drops; the presenter draws on meanwhile and turns the page back and draws again.
        StandinRoom::of(m_room.standin)->drop(QLatin1String(kViewer));
        presenter.pushMedia(SlideSync::drawRecord(page(QStringLiteral("7001"), 3), strokes(5)));
        presenter.pushMedia(SlideSync::pageRecord(page(QStringLiteral("7001"), 2)));
        presenter.pushMedia(SlideSync::drawRecord(page(QStringLiteral("7001"), 2), strokes(4)));
        // After the re-join: the current page and all its strokes, each once.
        WAIT_COMPARE(pane->shownImageUrl(), page(QStringLiteral("7001"), 2).filePath);
        WAIT_COMPARE(pane->pdfImageView()->placedStrokeCount(), 4);
        QCOMPARE(pane->pdfImageView()->lines().size(), 4);
        QCOMPARE(m_room.pane(), pane);

        // The presentation ends while the viewer is away: the re-join removes the slide show.
        StandinRoom::of(m_room.standin)->drop(QLatin1String(kViewer));
        presenter.pushLayout(QJsonObject{{QStringLiteral("layout"), QStringLiteral("normal")}});
        WAIT_VERIFY(!m_room.pane());
    }

    void viewerVideoFollowsPlayPauseAndClose()
    {
        RoomPeer presenter(m_room.standin, QLatin1String(kSpeaker));
        QVERIFY(presenter.join(QLatin1String(kRoomId)));
        presenter.pushLayout(pptLayout(kSpeaker));
        VLMSlideShowViewController *pane = viewerPane();
        QVERIFY(pane);
        const QString clip = SlideRoom::cdn(QStringLiteral("decks/7001/clip1.mp4"));

        presenter.pushMedia(SlideSync::mediaRecord(page(QStringLiteral("7001"), 2), clip, QStringLiteral("play"), 0));
        WAIT_VERIFY(pane->player());
        QCOMPARE(pane->session().currentVideoUrl(), clip);
        WAIT_VERIFY(pane->player()->isPlaying());
        presenter.pushMedia(SlideSync::mediaRecord(page(QStringLiteral("7001"), 2), clip, QStringLiteral("pause"), 2));
        WAIT_VERIFY(!pane->player()->isPlaying());
        // A video URL that is not a web address is not played; a record without media closes the video.
        presenter.pushMedia(SlideSync::mediaRecord(page(QStringLiteral("7001"), 2), QStringLiteral("file:///x.mp4"),
                                                   QStringLiteral("play"), 0));
        presenter.pushMedia(SlideSync::drawRecord(page(QStringLiteral("7001"), 2), strokes(1)));
        WAIT_VERIFY(!pane->player());
        QCOMPARE(pane->session().currentVideoUrl(), QString());
    }

    void presenterPagesDrawsPlaysAndCloses()
    {
        RoomPeer viewer(m_room.standin, QLatin1String(kViewer));
        QVERIFY(viewer.join(QLatin1String(kRoomId)));
        // The room had no page: the deck's first page shows as soon as the deck is there, for everyone.
        VLMSlideShowViewController *pane = presentAsHost();
        QVERIFY(pane);
        QCOMPARE(pane->dataAry().size(), 4);
        QCOMPARE(pane->collectionView()->count(), 4);
        QCOMPARE(pane->collectionView()->currentRow(), 0);
        QVERIFY(!pane->rightMenuView()->isHidden());
        // In the console's default size on a 1280x720 screen the pen tools lie between "结束演讲" and the strip.
        const QSize before = pane->size();
        const auto resize = [pane](const QSize &size) {
            QResizeEvent event(size, pane->size()); // the console is not shown: no resize event of its own
            pane->resize(size);
            QCoreApplication::sendEvent(pane, &event);
        };
        resize(QSize(853 - 315 - 154, 480 - 40));
        QVERIFY(!pane->rightMenuView()->geometry().intersects(pane->collectionView()->geometry()));
        QVERIFY(!pane->rightMenuView()->geometry().intersects(pane->closePPTBtn()->geometry()));
        QVERIFY(pane->rect().contains(pane->rightMenuView()->geometry()));
        resize(before);
        QCOMPARE(pane->shownImageUrl(), page(QStringLiteral("7001"), 1).filePath);
        WAIT_COMPARE(viewer.pageStates().size(), 1);
        QCOMPARE(viewer.pageStates().first(),
                 SlideSync::pageRecord(page(QStringLiteral("7001"), 1), page(QStringLiteral("7001"), 2).filePath));

        // A thumbnail click, then the arrow keys; the left arrow on the first page does nothing.
        viewer.clear();
        pane->collectionView()->setCurrentRow(1);
        QTest::keyClick(m_room.console, Qt::Key_Left);
        QTest::keyClick(m_room.console, Qt::Key_Left);
        QTest::keyClick(m_room.console, Qt::Key_Right);
        WAIT_COMPARE(viewer.pageStates().size(), 3);
        QCOMPARE(viewer.pageStates().at(0),
                 SlideSync::pageRecord(page(QStringLiteral("7001"), 2), page(QStringLiteral("7001"), 3).filePath));
        QCOMPARE(viewer.pageStates().at(1),
                 SlideSync::pageRecord(page(QStringLiteral("7001"), 1), page(QStringLiteral("7001"), 2).filePath));
        QCOMPARE(viewer.pageStates().at(2),
                 SlideSync::pageRecord(page(QStringLiteral("7001"), 2), page(QStringLiteral("7001"), 3).filePath));
        QCOMPARE(pane->fileNameLabel()->text(), QStringLiteral("2/4"));
        verifyInfoLabelsApart(pane);
        WAIT_COMPARE(pane->pdfImageView()->imageSize(), QSize(1280, 720));

        // Drawing: one stroke is pushed with every stroke of the page; the clear follows.
        QVERIFY(!pane->videoPlayBtn()->isHidden());
        viewer.clear();
        pane->rightMenuView()->startDrawBtnClick();
        QVERIFY(pane->videoPlayBtn()->isHidden());
        VLMPDFImageView *view = pane->pdfImageView();
        QTest::mousePress(view, Qt::LeftButton, {}, view->rect().center());
        QTest::mouseMove(view, view->rect().center() + QPoint(30, 10));
        QTest::mouseRelease(view, Qt::LeftButton, {}, view->rect().center() + QPoint(30, 10));
        pane->rightMenuView()->clearBtnClick();
        pane->rightMenuView()->closeBtnClick();
        WAIT_COMPARE(viewer.pageStates().size(), 3);
        const QJsonObject draw = viewer.pageStates().at(0).value(QStringLiteral("page_draw")).toObject();
        QCOMPARE(draw.value(QStringLiteral("status")).toString(), QStringLiteral("draw"));
        QCOMPARE(draw.value(QStringLiteral("lines")).toArray().size(), 1);
        QCOMPARE(viewer.pageStates().at(0).value(QStringLiteral("next_filepath")).toString(), QString());
        QCOMPARE(viewer.pageStates().at(1), SlideSync::clearRecord(page(QStringLiteral("7001"), 2)));
        QCOMPARE(viewer.pageStates().at(2), SlideSync::clearRecord(page(QStringLiteral("7001"), 2)));

        // The page's one video plays from 0 and pauses in step; closing the paused video closes it for the room.
        QVERIFY(!pane->videoPlayBtn()->isHidden());
        viewer.clear();
        pane->videoPlayBtnClick();
        const QString clip = SlideRoom::cdn(QStringLiteral("decks/7001/clip1.mp4"));
        WAIT_VERIFY(!viewer.pageStates().isEmpty());
        QCOMPARE(viewer.pageStates().first(),
                 SlideSync::mediaRecord(page(QStringLiteral("7001"), 2), clip, QStringLiteral("play"), 0));
        QVERIFY(pane->playPauseBtn()->isVisibleTo(pane));
        WAIT_VERIFY(pane->player()->isPlaying());
        pane->playPauseBtn()->click();
        WAIT_COMPARE(
            viewer.pageStates().last().value(QStringLiteral("page_media"))[QStringLiteral("status")].toString(),
            QStringLiteral("pause"));
        const qsizetype sent = viewer.pageStates().size();
        pane->closeBtnClick();
        QVERIFY(!pane->player());
        WAIT_COMPARE(viewer.pageStates().size(), sent + 1);
        QCOMPARE(viewer.pageStates().last(), SlideSync::pageRecord(page(QStringLiteral("7001"), 2)));

        // Closing: the clear, then the "normal" layout, which removes the slide show.
        viewer.clear();
        pane->closePPT();
        WAIT_VERIFY(!m_room.pane());
        QCOMPARE(viewer.pageStates().size(), 1);
        QCOMPARE(viewer.pageStates().first(), SlideSync::clearRecord(page(QStringLiteral("7001"), 2)));
        QCOMPARE(viewer.messages(QStringLiteral("push_layout_sync"))
                     .last()[QStringLiteral("data")][QStringLiteral("layout_sync_data")][QStringLiteral("layout")]
                     .toString(),
                 QStringLiteral("normal"));
    }

    void presenterRestoresTheRoomsPage_data()
    {
        QTest::addColumn<QString>("fileId");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("pushed");
        QTest::addColumn<int>("strokesKept");
        // A page from another deck: the first page is shown and pushed, and its record clears the old strokes.
        QTest::newRow("in the deck") << "700103" << 2 << false << 2;
        QTest::newRow("not in the deck") << "999" << 0 << true << 0;
    }
    void presenterRestoresTheRoomsPage()
    {
        QFETCH(QString, fileId);
        QFETCH(int, shown);
        QFETCH(bool, pushed);
        QFETCH(int, strokesKept);
        releaseFirstDeck();
        m_room.logInAs(QLatin1String(kHost));
        m_room.enterRoom();
        // The room's last page, with strokes, as the host left it.
        SlideSync::PageKeys last = page(QStringLiteral("7001"), 3);
        last.fileId = fileId;
        StandinRoom::of(m_room.standin)
            ->injectAs(QLatin1String(kHost),
                       QJsonObject{{QStringLiteral("action"), QStringLiteral("push_media_sync")},
                                   {QStringLiteral("room_id"), QLatin1String(kRoomId)},
                                   {QStringLiteral("params"),
                                    QJsonObject{{QStringLiteral("raw"), SlideSync::drawRecord(last, strokes(2))}}}});
        StandinRoom::of(m_room.standin)->clearFrames();
        m_room.console->hub().setCurrentSpeakID(QLatin1String(kHost));
        m_room.console->hub().socketSendPsuhLayout(QStringLiteral("ppt"),
                                                   QJsonObject{{QStringLiteral("folder_id"), QStringLiteral("7001")},
                                                               {QStringLiteral("speak_id"), QLatin1String(kHost)}});
        WAIT_VERIFY(m_room.pane());
        VLMSlideShowViewController *pane = m_room.pane();
        WAIT_COMPARE(pane->currentIndex(), shown);
        QCOMPARE(pane->fileNameLabel()->text(), QStringLiteral("%1/4").arg(shown + 1));
        QCOMPARE(pane->collectionView()->currentRow(), shown);
        TestSupport::quietWindow(200);
        QCOMPARE(pane->pdfImageView()->lines().size(), strokesKept);
        const auto pushes =
            StandinRoom::of(m_room.standin)->framesOf(QLatin1String(kHost), QStringLiteral("push_media_sync"));
        QCOMPARE(pushes.size(), pushed ? 1 : 0);
        if (pushed)
            QCOMPARE(pushes.first().object[QStringLiteral("params")][QStringLiteral("raw")].toObject(),
                     SlideSync::pageRecord(page(QStringLiteral("7001"), 1), page(QStringLiteral("7001"), 2).filePath));
    }

    void restoreRunsOncePerPresenterChange()
    {
        // The host presents and turns to page 3; a speaker takes over and shows a page of another deck.
        RoomPeer speaker(m_room.standin, QLatin1String(kSpeaker));
        QVERIFY(speaker.join(QLatin1String(kRoomId)));
        VLMSlideShowViewController *pane = presentAsHost();
        QVERIFY(pane);
        pane->collectionView()->setCurrentRow(2);
        QCOMPARE(pane->currentIndex(), 2);
        speaker.pushLayout(pptLayout(kSpeaker));
        WAIT_VERIFY(!pane->isPresenter());
        const SlideSync::PageKeys other = page(QStringLiteral("7002"), 1);
        speaker.pushMedia(SlideSync::pageRecord(other));
        WAIT_COMPARE(pane->shownImageUrl(), other.filePath);

        // The host's presentation comes back in two layout records at once (a repeated record, as after a
        // re-join): the room is asked twice, and its page, not in the host's deck, is restored once: the first
        // page, pushed once.
        StandinRoom::of(m_room.standin)->clearFrames();
        m_room.standin.http().clearRequests();
        speaker.pushLayout(pptLayout(kHost));
        speaker.pushLayout(pptLayout(kHost));
        WAIT_VERIFY(pane->isPresenter());
        const auto hostFrames = [this](const char *action) {
            return StandinRoom::of(m_room.standin)->framesOf(QLatin1String(kHost), QLatin1String(action));
        };
        WAIT_COMPARE(hostFrames("pull_media_sync").size(), 2);
        WAIT_COMPARE(hostFrames("push_media_sync").size(), 1);
        WAIT_COMPARE(m_room.standin.http().requestsFor(QStringLiteral("/api/v1/filelist/501")).size(), 2);
        TestSupport::quietWindow(300);
        QCOMPARE(hostFrames("push_media_sync").size(), 1);
        QCOMPARE(
            hostFrames("push_media_sync").first().object[QStringLiteral("params")][QStringLiteral("raw")].toObject(),
            SlideSync::pageRecord(page(QStringLiteral("7001"), 1), page(QStringLiteral("7001"), 2).filePath));
        QCOMPARE(pane->currentIndex(), 0);
        QCOMPARE(pane->fileNameLabel()->text(), QStringLiteral("1/4"));
    }

    void deckRefreshKeepsTheStripsScrollAndSelection()
    {
        VLMSlideShowViewController *pane = presentAsHost();
        QVERIFY(pane);
        // A console narrow enough that the strip scrolls.
        m_room.console->resize(700, 800);
        m_room.console->show();
        QListWidget *strip = pane->collectionView();
        QScrollBar *bar = strip->horizontalScrollBar();
        WAIT_VERIFY(bar->maximum() > 0);
        strip->setCurrentRow(1);
        QCOMPARE(pane->currentIndex(), 1);
        bar->setValue(bar->maximum());
        const int scrolled = bar->value();
        QListWidgetItem *first = strip->item(0);

        // The deck gains a page meanwhile; two refreshes come.
        setDeckPages(5);
        const qsizetype before = m_room.standin.http().requestsFor(QStringLiteral("/api/v1/filelist/501")).size();
        pane->session().setDeckRefreshIntervalMs(100);
        WAIT_VERIFY(m_room.standin.http().requestsFor(QStringLiteral("/api/v1/filelist/501")).size() >= before + 2);
        WAIT_COMPARE(strip->count(), 5);
        pane->session().setDeckRefreshIntervalMs(20000);
        TestSupport::quietWindow(100);
        QCOMPARE(strip->item(0), first); // updated in place
        QCOMPARE(strip->currentRow(), 1);
        QCOMPARE(pane->currentIndex(), 1);
        QCOMPARE(bar->value(), scrolled);
        QCOMPARE(pane->fileNameLabel()->text(), QStringLiteral("2/5"));
    }

    void presenterSeeksThePageVideoUnderItsControls()
    {
        RoomPeer viewer(m_room.standin, QLatin1String(kViewer));
        QVERIFY(viewer.join(QLatin1String(kRoomId)));
        VLMSlideShowViewController *pane = presentAsHost();
        QVERIFY(pane);
        pane->collectionView()->setCurrentRow(1); // page 2 holds one video
        const SlideSync::PageKeys second = page(QStringLiteral("7001"), 2);
        const QString clip = SlideRoom::cdn(QStringLiteral("decks/7001/clip1.mp4"));
        pane->videoPlayBtnClick();
        WAIT_VERIFY(pane->player() && pane->player()->isPlaying());
        QSlider *slider = pane->seekSlider();
        WAIT_COMPARE(slider->maximum(), 4000);
        for (QWidget *control :
             {static_cast<QWidget *>(pane->videoCloseBtn()), static_cast<QWidget *>(pane->playPauseBtn()),
              static_cast<QWidget *>(slider), static_cast<QWidget *>(pane->closePPTBtn())})
            QVERIFY(control->isVisibleTo(pane));

        // The video is painted with the pane's own widgets, under its controls: no surface of its own is laid
        // over them.
        for (const QWindow *window : QGuiApplication::allWindows())
            QVERIFY2(!window->parent(), "the page video is a surface of its own over the pane's controls");
        WAIT_VERIFY(pane->player()->hasFrame());
        const QImage shot = pane->grab().toImage();
        const QRect video = pane->player()->view()->rect().translated(pane->player()->view()->mapTo(pane, QPoint()));
        QVERIFY(shot.pixelColor(video.center()) != QColor(Qt::black));
        QCOMPARE(pane->childAt(pane->videoCloseBtn()->geometry().center() + video.topLeft()), pane->videoCloseBtn());

        // Paused, then the handle dragged to 3 s: one pause record at the new position when it is let go.
        pane->playPauseBtn()->click();
        WAIT_VERIFY(!pane->player()->isPlaying());
        WAIT_COMPARE(
            viewer.pageStates().last().value(QStringLiteral("page_media"))[QStringLiteral("status")].toString(),
            QStringLiteral("pause"));
        viewer.clear();
        slider->setSliderDown(true);
        slider->setValue(2000);
        slider->setValue(3000);
        slider->setSliderDown(false);
        WAIT_COMPARE(viewer.pageStates().size(), 1);
        QCOMPARE(viewer.pageStates().first(), SlideSync::mediaRecord(second, clip, QStringLiteral("pause"), 3));
        WAIT_VERIFY(qAbs(pane->player()->position() - 3000) < 500);

        // Playing, a click on the groove moves it at once: a play record at the new position.
        pane->playPauseBtn()->click();
        WAIT_VERIFY(pane->player()->isPlaying());
        slider->setValue(1000);
        const QJsonObject played = SlideSync::mediaRecord(second, clip, QStringLiteral("play"), 1);
        WAIT_VERIFY(viewer.pageStates().contains(played));
    }

    // One rule for the page video's address, presenter and viewers alike: https, or plain http to this machine.
    void pageVideoAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("played");
        QTest::addColumn<bool>("presenting");
        const struct {
            const char *name;
            const char *address;
            bool played;
        } cases[] = {
            {"https", "https://127.0.0.1:9/decks/clip.mp4", true},
            {"http on this machine", "http://127.0.0.1:9/decks/clip.mp4", true},
            // Not a loopback address (should the rule fail, it still never leaves this machine).
            {"http elsewhere", "http://0.0.0.0:9/decks/clip.mp4", false},
            {"not the web", "file:///tmp/clip.mp4", false},
        };
        for (const auto &c : cases) {
            for (const bool presenting : {false, true}) {
                QTest::addRow("%s, %s", c.name, presenting ? "presenter" : "viewer")
                    << QString::fromLatin1(c.address) << c.played << presenting;
            }
        }
    }
    void pageVideoAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, played);
        QFETCH(bool, presenting);
        if (presenting) {
            VLMSlideShowViewController *pane = presentAsHost();
            QVERIFY(pane);
            pane->session().playVideoWithUrl(address, 0.0);
            QCOMPARE(pane->player() != nullptr, played);
            return;
        }
        RoomPeer presenter(m_room.standin, QLatin1String(kSpeaker));
        QVERIFY(presenter.join(QLatin1String(kRoomId)));
        presenter.pushLayout(pptLayout(kSpeaker));
        VLMSlideShowViewController *viewing = viewerPane();
        QVERIFY(viewing);
        const QJsonObject record =
            SlideSync::mediaRecord(page(QStringLiteral("7001"), 2), address, QStringLiteral("play"), 0);
        presenter.pushMedia(record);
        WAIT_COMPARE(viewing->session().pageState(), record);
        QCOMPARE(viewing->player() != nullptr, played);
    }

    void viewerSeesLoadingThenTheNamedPage()
    {
        RoomPeer presenter(m_room.standin, QLatin1String(kSpeaker));
        QVERIFY(presenter.join(QLatin1String(kRoomId)));
        presenter.pushLayout(pptLayout(kSpeaker));
        VLMSlideShowViewController *pane = viewerPane();
        QVERIFY(pane);
        // No page yet: a loading placeholder instead of a bare grey pane, and no empty counter.
        WAIT_COMPARE(
            StandinRoom::of(m_room.standin)->framesOf(QLatin1String(kViewer), QStringLiteral("pull_media_sync")).size(),
            1);
        QVERIFY(pane->placeholder()->isVisibleTo(pane));
        QVERIFY(!pane->fileNameLabel()->isVisibleTo(pane));

        presenter.pushMedia(SlideSync::pageRecord(page(QStringLiteral("7001"), 2)));
        WAIT_COMPARE(pane->pdfImageView()->imageSize(), QSize(1280, 720));
        QVERIFY(!pane->placeholder()->isVisibleTo(pane));
        // A viewer has no deck to count: the counter names the page the room shows.
        QCOMPARE(pane->fileNameLabel()->text(), QStringLiteral("第2页"));
        verifyInfoLabelsApart(pane);
    }

    void pageImageRetries()
    {
        m_room.logInAs(QLatin1String(kViewer));
        VLMSlideShowViewController pane;
        pane.resize(800, 600);
        pane.session().setRetryIntervalMs(100);
        const QString url = SlideRoom::cdn(QStringLiteral("decks/7001/4.png"));
        // Fails twice, then loads: the third attempt shows the page and the retry ends.
        m_room.standin.http().addFault(QStringLiteral("/cdn/") + QUrl(url).path().mid(5), [] {
            standin::Fault f;
            f.kind = standin::Fault::HttpStatus;
            f.code = 500;
            f.count = 2;
            return f;
        }());
        pane.session().updataViewWithCurrentSocketData(
            SlideSync::pageRecord({QStringLiteral("p"), QStringLiteral("1"), QStringLiteral("png"), url}));
        WAIT_VERIFY(pane.session().isRetrying());
        WAIT_COMPARE(pane.pdfImageView()->imageSize(), QSize(1280, 720));
        QVERIFY(!pane.session().isRetrying());
        QCOMPARE(pane.session().loadPPTCount(), 3);
        QCOMPARE(m_room.standin.http().requestsFor(QUrl(url).path()).size(), 3);
    }

    void elapsedTime()
    {
        QCOMPARE(VLMSlideShowViewController::elapsedText(65), QStringLiteral("用时:01-05"));
        QCOMPARE(VLMSlideShowViewController::elapsedText(6000), QStringLiteral("用时:100-00"));
    }

private:
    // Deck 7001 of live 501 becomes the released one.
    void releaseFirstDeck() { changeFirstDeck(QStringLiteral("release"), QStringLiteral("1")); }
    // Deck 7001 of live 501 lists this many pages.
    void setDeckPages(int pages) { changeFirstDeck(QStringLiteral("pages"), pages); }
    void changeFirstDeck(const QString &key, const QJsonValue &value)
    {
        QJsonObject slides = m_room.standin.data().value(QStringLiteral("slides")).toObject();
        QJsonObject decks = slides.value(QStringLiteral("decks")).toObject();
        QJsonArray list = decks.value(QStringLiteral("501")).toArray();
        QJsonObject first = list.first().toObject();
        first.insert(key, value);
        list.replace(0, first);
        decks.insert(QStringLiteral("501"), list);
        slides.insert(QStringLiteral("decks"), decks);
        m_room.standin.data().insert(QStringLiteral("slides"), slides);
    }

    // The host's console presenting deck 7001 in a room without a page: the host's slide show once it shows the
    // first page (none when it does not).
    VLMSlideShowViewController *presentAsHost()
    {
        m_room.logInAs(QLatin1String(kHost));
        releaseFirstDeck();
        m_room.enterRoom();
        m_room.console->hub().setCurrentSpeakID(QLatin1String(kHost));
        if (QTest::currentTestFailed()
            || m_room.console->hub().socketSendPsuhLayout(
                   QStringLiteral("ppt"), QJsonObject{{QStringLiteral("folder_id"), QStringLiteral("7001")},
                                                      {QStringLiteral("speak_id"), QLatin1String(kHost)}})
                   != RoomSend::Written)
            return nullptr;
        const bool shown = QTest::qWaitFor(
            [this] { return m_room.pane() && m_room.pane()->isPresenter() && m_room.pane()->currentIndex() == 0; },
            10000);
        return shown ? m_room.pane() : nullptr;
    }

    // The viewer's slide show once the viewer is in the room (none when it does not come).
    VLMSlideShowViewController *viewerPane()
    {
        m_room.logInAs(QLatin1String(kViewer));
        m_room.enterRoom();
        return QTest::qWaitFor([this] { return m_room.pane() != nullptr; }, TestSupport::timeoutMs()) ? m_room.pane()
                                                                                                      : nullptr;
    }

    SlideRoom m_room;
};

QTEST_MAIN(TstSlides)
#include "tst_slides.moc"
