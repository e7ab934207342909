// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// Appending a page of 10 rows to a company catalog list of 100 and of 10,000 rows, as the list sheets do with each
// page a reply brings, with the model under the list the sheets show it in (the target: per page at 10,000 rows at
// most 1.5 times the cost at 100): the sheet's list with the row delegate, shown offscreen, laid out and repainted
// after each page. For comparison, the model alone and the model under Qt's list view (which lays every row out
// again when rows are added).
//
// Each run starts from a list of the given size that owns its rows and appends pages until the list has doubled, so
// the cost of growing the list's storage is spread over the pages as it is when a list grows page by page.
#include "catalog/company/CatalogSheet.h"
#include "catalog/company/VLMCatalogItemDelegate.h"
#include "catalog/company/VLMCatalogModel.h"
#include "catalog/widgets/VLMRowListView.h"
#include "core/session/UserSession.h"

#include <QApplication>
#include <QListView>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

namespace {

QList<VLMLiveVideoModel> page(int first)
{
    static const char *const layouts[] = {"LayoutTitle", "LayoutColOne", "LayoutColTwo", "LayoutImgList"};
    QList<VLMLiveVideoModel> rows;
    for (int i = 0; i < 10; ++i) {
        VLMLiveVideoModel row;
        row.layout_type = QLatin1String(layouts[(first + i) % 4]);
        row.group.title = QStringLiteral("历史直播");
        VLMLiveListCellModel entry;
        entry._id = QString::number(first + i);
        entry.title = QStringLiteral("专题讲座 %1").arg(first + i);
        row.data = {entry, entry};
        rows.append(row);
    }
    return rows;
}

QList<VLMLiveVideoModel> rows(int count)
{
    QList<VLMLiveVideoModel> all;
    for (int i = 0; i < count; i += 10)
        all.append(page(i));
    return all;
}

// Appends pages to `model`, starting again from a fresh list of the benchmark's size each time it has doubled. With
// a view, events are handled after each page (the view lays the new rows out and repaints) and after each reset.
void appendPages(benchmark::State &state, VLMCatalogModel &model, bool withView)
{
    const int size = int(state.range(0));
    const QList<VLMLiveVideoModel> next = page(size);
    int appended = size;
    for (auto _ : state) {
        if (appended >= size) {
            state.PauseTiming();
            model.setRows(rows(size)); // a list of its own, as a reply gives it
            if (withView)
                QCoreApplication::processEvents();
            appended = 0;
            state.ResumeTiming();
        }
        model.appendRows(next);
        appended += 10;
        if (withView)
            QCoreApplication::processEvents();
    }
}

void BM_AppendPageToModel(benchmark::State &state)
{
    UserSession session; // no CDN data: the covers sign to nothing and nothing is fetched
    VLMCatalogModel model(session);
    appendPages(state, model, false);
}

void BM_AppendPageToList(benchmark::State &state)
{
    UserSession session; // no CDN data: the covers sign to nothing and nothing is fetched
    VLMCatalogModel model(session);
    QWidget sheet;
    auto *layout = new QVBoxLayout(&sheet);
    VLMRowListView *view = CatalogSheet::addList(&sheet, layout);
    CatalogSheet::showCatalog(view, &model, {});
    sheet.resize(350, 800);
    sheet.show();
    appendPages(state, model, true);
}

void BM_AppendPageToQListView(benchmark::State &state)
{
    UserSession session; // no CDN data: the covers sign to nothing and nothing is fetched
    VLMCatalogModel model(session);
    QListView view;
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.setModel(&model);
    view.setItemDelegate(new VLMCatalogItemDelegate(&view));
    view.resize(350, 800);
    view.show();
    appendPages(state, model, true);
}

} // namespace

BENCHMARK(BM_AppendPageToModel)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppendPageToList)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppendPageToQListView)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
