// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// Slides, offscreen:
// - redrawing a page with 100 and with 1,000 strokes (the strokes placed for the view, then painted): the cost per
//   stroke should stay flat, 1,000 strokes at most 1.5 times the per-stroke cost of 100;
// - applying a received page change whose image is cached, beside decoding that page image once: the change should
//   cost at most 1.2 times the decode (a page change never decodes again).
#include "content/slides/SlidePageImages.h"
#include "content/slides/SlideSync.h"
#include "content/slides/VLMPDFImageView.h"
#include "content/slides/VLMSlideShowViewController.h"

#include <QApplication>
#include <QBuffer>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

QImage pageImage(int n)
{
    QImage image(1280, 720, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((n * 53) % 360, 60, 240));
    QPainter p(&image);
    for (int i = 0; i < 40; ++i)
        p.drawText(40, 20 + i * 17, QStringLiteral("第%1页 第%2行 slide text to give the image some detail").arg(n).arg(i));
    return image;
}

QJsonArray strokes(int count)
{
    QJsonArray lines;
    for (int i = 0; i < count; ++i) {
        QJsonObject stroke = SlideSync::newStroke(2 + i % 3 * 2, QColor(255, i % 256, 0));
        QJsonArray line;
        // Every stroke has the same shape and length, placed on a grid over the page.
        const QPointF origin(40 + (i % 40) * 28, 40 + (i / 40 % 25) * 25);
        for (int k = 0; k < 20; ++k)
            line.append(SlideSync::pointJson(origin + QPointF(k * 6, (k % 2) * 12)));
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
    QImage target(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.refreshLines();
        QPainter painter(&target);
        view.render(&painter);
        benchmark::DoNotOptimize(target.bits());
    }
    state.counters["per_stroke_ns"] = benchmark::Counter(double(state.iterations()) * n,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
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
        pane.updataViewWithCurrentSocketData(SlideSync::pageRecord(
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

BENCHMARK(BM_RedrawStrokes)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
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
