// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// Slides, offscreen:
// - painting every stroke of a page again (a resize) with 100, 1,000 and 10,000 strokes, counted in CPU time of the
//   whole process (the worker thread paints large layers): the cost per stroke should stay flat, 10,000 strokes at
//   most 1.5 times the per-stroke cost of 100;
// - a record that adds one stroke to a page of 100, 1,000 and 10,000 strokes: main-thread time per record, with
//   only the new stroke painted;
// - a received page record of 200 strokes of 1,000 points at width 100 (a frame of 3.6 MB) as the room hub takes it,
//   from the frame's text to the finished layer: every turn of the event loop should cost the main thread under
//   50 ms of CPU time (max_turn_ms; apply_ms is the slide show's own handling of the record). The record is cut to
//   the page's drawing budget (points_kept). Beside it, reading that frame as JSON, which the hub now does on a
//   worker thread for large frames;
// - applying a received page change whose image is cached, beside decoding that page image once: the change should
//   cost at most 1.2 times the decode (a page change never decodes again).
// Times are CPU times (of the main thread unless said otherwise), so that other load on the machine counts little.
#include "content/slides/SlidePageImages.h"
#include "content/slides/SlideSync.h"
#include "content/slides/VLMPDFImageView.h"
#include "content/slides/VLMSlideShowViewController.h"

#include "../common/ThreadCpu.h"
#include "core/tools/PZTools.h"
#include "signalling/hub/RoomFrameReader.h"

#include <QApplication>
#include <QBuffer>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

// Runs the event loop until the view's layer is complete; the longest turn in main-thread CPU milliseconds.
double finishLayer(const VLMPDFImageView &view)
{
    double longest = 0;
    while (!view.isLayerComplete()) {
        const double start = threadCpuMs();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        longest = std::max(longest, threadCpuMs() - start);
    }
    return longest;
}

QImage pageImage(int n)
{
    QImage image(1280, 720, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((n * 53) % 360, 60, 240));
    QPainter p(&image);
    for (int i = 0; i < 40; ++i)
        p.drawText(40, 20 + i * 17,
                   QStringLiteral("第%1页 第%2行 slide text to give the image some detail").arg(n).arg(i));
    return image;
}

// Short strokes of 8 points on a grid over the page, so that 10,000 of them stay inside the page's budget.
QJsonArray strokes(int count)
{
    QJsonArray lines;
    for (int i = 0; i < count; ++i) {
        QJsonObject stroke = SlideSync::newStroke(2 + i % 3 * 2, QColor(255, i % 256, 0));
        QJsonArray line;
        const QPointF origin(20 + (i % 100) * 12.5, 20 + (i / 100 % 100) * 6.8);
        for (int k = 0; k < 8; ++k)
            line.append(SlideSync::pointJson(origin + QPointF(k * 1.2, (k % 2) * 3)));
        stroke.insert(QStringLiteral("line"), line);
        lines.append(stroke);
    }
    return lines;
}

void BM_RedrawStrokes(benchmark::State &state)
{
    const int n = int(state.range(0));
    VLMPDFImageView view;
    view.resize(960, 600);
    view.setImage(pageImage(1));
    view.setImageSize(QSize(1280, 720));
    view.setLines(strokes(n));
    finishLayer(view);
    if (view.placedStrokeCount() != n)
        state.SkipWithError("strokes cut");
    QImage target(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.refreshLines();
        finishLayer(view);
        QPainter painter(&target);
        view.render(&painter);
        benchmark::DoNotOptimize(target.bits());
    }
    state.counters["per_stroke_ns"] =
        benchmark::Counter(double(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A page of n strokes gets one more per record, as a viewer receives them.
void BM_RecordAddsOneStroke(benchmark::State &state)
{
    const int n = int(state.range(0));
    VLMPDFImageView view;
    view.resize(960, 600);
    view.setImageSize(QSize(1280, 720));
    const QJsonArray all = strokes(n + 100);
    QJsonArray lines;
    for (int i = 0; i < n; ++i)
        lines.append(all.at(i));
    view.setLines(lines);
    finishLayer(view);
    for (auto _ : state) {
        state.PauseTiming();
        lines.append(all.at(lines.size()));
        state.ResumeTiming();
        view.setLines(lines);
        finishLayer(view);
    }
}

// The presenter draws a stroke of 20 points on a page of n strokes.
void BM_PresenterAddsOneStroke(benchmark::State &state)
{
    const int n = int(state.range(0));
    VLMPDFImageView view;
    view.resize(960, 600);
    view.setImageSize(QSize(1280, 720));
    view.setLines(strokes(n));
    finishLayer(view);
    view.setIsCanDraw(true);
    auto send = [&view](QEvent::Type type, const QPointF &at) {
        QMouseEvent event(type, at, view.mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &event);
    };
    int i = 0;
    for (auto _ : state) {
        const QPointF origin(100 + (i % 50) * 14, 100 + (i / 50 % 30) * 12);
        send(QEvent::MouseButtonPress, origin);
        for (int k = 1; k < 20; ++k)
            send(QEvent::MouseMove, origin + QPointF(k * 0.5, (k % 2) * 4));
        send(QEvent::MouseButtonRelease, origin + QPointF(10, 0));
        finishLayer(view);
        if (++i == 500) {
            state.PauseTiming();
            view.setLines(strokes(n)); // stays inside the page's budget
            finishLayer(view);
            i = 0;
            state.ResumeTiming();
        }
    }
}

// 200 strokes of 1,000 points anywhere on the page at width 100, as a room frame's text.
QString floodFrame()
{
    QRandomGenerator random(7);
    QJsonArray lines;
    for (int i = 0; i < 200; ++i) {
        QJsonObject stroke = SlideSync::newStroke(100, QColor(0, 0, 255));
        QJsonArray line;
        for (int k = 0; k < 1000; ++k)
            line.append(SlideSync::pointJson(QPointF(random.bounded(1280.0), random.bounded(720.0))));
        stroke.insert(QStringLiteral("line"), line);
        lines.append(stroke);
    }
    const QJsonObject record = SlideSync::drawRecord({QStringLiteral("p"), QStringLiteral("1"), QStringLiteral("png"),
                                                      QStringLiteral("https://cdn.example.org/t/d/decks/1/1.png")},
                                                     lines);
    return QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
}

void BM_FloodRecord(benchmark::State &state)
{
    const QString frame = floodFrame();
    const QString url = QStringLiteral("https://cdn.example.org/t/d/decks/1/1.png");
    SlidePageImages::shared()->insert(url, pageImage(1));
    VLMSlideShowViewController pane;
    pane.resize(960, 720);
    pane.show();
    QCoreApplication::processEvents();
    // The room hub's path: the frame read (on the worker, as it is large), then the record applied.
    double apply = 0;
    double longestApply = 0;
    bool applied = false;
    RoomFrameReader reader([&](const QJsonValue &record) {
        const double start = threadCpuMs();
        pane.session().updataViewWithCurrentSocketData(record.toObject());
        const double spent = threadCpuMs() - start;
        apply += spent;
        longestApply = std::max(longestApply, spent);
        applied = true;
    });
    double longestTurn = 0;
    double kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        pane.pdfImageView()->removeAllLine();
        QCoreApplication::processEvents();
        applied = false;
        state.ResumeTiming();
        double start = threadCpuMs();
        reader.read(frame);
        longestTurn = std::max(longestTurn, threadCpuMs() - start);
        while (!applied) {
            start = threadCpuMs();
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            longestTurn = std::max(longestTurn, threadCpuMs() - start);
        }
        longestTurn = std::max(longestTurn, finishLayer(*pane.pdfImageView()));
        kept = double(pane.pdfImageView()->drawingLoad().points) / SlideSync::pointWeight(100);
    }
    state.counters["max_turn_ms"] = longestTurn;
    state.counters["apply_ms"] = apply / double(state.iterations());
    state.counters["apply_max_ms"] = longestApply;
    state.counters["points_kept"] = kept;
    state.counters["frame_MB"] = double(frame.toUtf8().size()) / 1e6;
}

// The frame of the benchmark above read as JSON, as the room hub did it on the main thread before.
void BM_ReadFloodFrame(benchmark::State &state)
{
    const QString frame = floodFrame();
    for (auto _ : state)
        benchmark::DoNotOptimize(PZTools::jsonStringToNSDictionary(frame));
}

QString pageUrl(int n)
{
    return QStringLiteral("https://cdn.example.org/t/d/decks/1/%1.png").arg(n);
}

void BM_ApplyCachedPageChange(benchmark::State &state)
{
    SlidePageImages::shared()->insert(pageUrl(1), pageImage(1));
    SlidePageImages::shared()->insert(pageUrl(2), pageImage(2));
    VLMSlideShowViewController pane;
    pane.resize(960, 720);
    int n = 1;
    for (auto _ : state) {
        n = n == 1 ? 2 : 1;
        pane.session().updataViewWithCurrentSocketData(SlideSync::pageRecord(
            {QStringLiteral("p"), QString::number(n), QStringLiteral("png"), pageUrl(n)}, pageUrl(n == 1 ? 2 : 1)));
        benchmark::DoNotOptimize(pane.pdfImageView()->imageSize());
    }
}

void BM_DecodePageImage(benchmark::State &state)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    pageImage(1).save(&buffer, "PNG");
    for (auto _ : state) {
        QImage image = QImage::fromData(png);
        benchmark::DoNotOptimize(image.bits());
    }
}

} // namespace

BENCHMARK(BM_RedrawStrokes)->Arg(100)->Arg(1000)->Arg(10000)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordAddsOneStroke)->Arg(100)->Arg(1000)->Arg(9000)->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresenterAddsOneStroke)->Arg(100)->Arg(1000)->Arg(9000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloodRecord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFloodFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyCachedPageChange)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodePageImage)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
