// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "catalog/company/CatalogSheet.h"

#include "catalog/company/VLMCatalogItemDelegate.h"
#include "catalog/company/VLMCatalogModel.h"
#include "catalog/company/VLMCatalogRules.h"
#include "catalog/company/VLMScrollPaging.h"
#include "catalog/widgets/VLMRowListView.h"
#include "core/api/NQBaseDataEngine.h"
#include "core/session/UserSession.h"
#include "core/ui/ButtonStyle.h"
#include "core/ui/HNQProgressHUD.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace CatalogSheet {

namespace {

QPushButton *barButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    ButtonStyle::setTitleColor(button, Qt::white);
    return button;
}

} // namespace

QVBoxLayout *prepare(QWidget *sheet, const QColor &background)
{
    sheet->setAutoFillBackground(true);
    sheet->setPalette(QPalette(background));
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

TopBar addTopBar(QWidget *sheet, QVBoxLayout *layout, const QString &title, const QString &submitText)
{
    TopBar top;
    // A sheet is a window of its own here: it carries its heading as its title.
    sheet->setWindowTitle(title);
    top.bar = new QWidget(sheet);
    top.bar->setObjectName(QStringLiteral("topBar"));
    top.bar->setFixedHeight(44);
    top.bar->setAutoFillBackground(true);
    QPalette palette = top.bar->palette();
    palette.setColor(QPalette::Window, VLMCatalogRules::kBrandColour);
    top.bar->setPalette(palette);
    auto *row = new QHBoxLayout(top.bar);
    row->setContentsMargins(8, 0, 8, 0);
    top.back = barButton(QStringLiteral("返回"), top.bar);
    top.title = new QLabel(top.bar);
    top.title->setTextFormat(Qt::PlainText);
    top.title->setText(title);
    top.title->setAlignment(Qt::AlignCenter);
    top.title->setStyleSheet(QStringLiteral("color: white; font-size: 16px;"));
    row->addWidget(top.back);
    row->addWidget(top.title, 1);
    if (!submitText.isEmpty()) {
        top.submit = barButton(submitText, top.bar);
        row->addWidget(top.submit);
    } else {
        row->addSpacing(top.back->sizeHint().width());
    }
    QObject::connect(top.back, &QPushButton::clicked, sheet, &QWidget::close);
    layout->addWidget(top.bar);
    return top;
}

VLMRowListView *addList(QWidget *sheet, QVBoxLayout *layout)
{
    auto *list = new VLMRowListView(sheet);
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setMouseTracking(true);
    list->setStyleSheet(QStringLiteral("VLMRowListView { background: white; }"));
    layout->addWidget(list, 1);
    return list;
}

VLMCatalogItemDelegate *showCatalog(VLMRowListView *list, VLMCatalogModel *model,
                                    std::function<void(const VLMLiveListCellModel &entry)> open)
{
    auto *delegate = new VLMCatalogItemDelegate(list);
    list->setItemDelegate(delegate); // before the model: the rows are measured by the delegate
    list->setModel(model);
    QObject::connect(
        list->selectionModel(), &QItemSelectionModel::selectionChanged, list, [list, model, open = std::move(open)] {
            const QModelIndexList selected = list->selectionModel()->selectedIndexes();
            if (selected.isEmpty())
                return;
            const int row = selected.first().row();
            list->clearSelection();
            if (row < 0 || row >= model->rowCount())
                return;
            const VLMLiveVideoModel &data = model->row(row);
            if (VLMCatalogRules::layoutOf(data) == VLMCatalogRules::Layout::ColOne && !data.data.isEmpty() && open)
                open(data.data.first());
        });
    return delegate;
}

bool finishLoad(QWidget *sheet, VLMScrollPaging *paging, const QJsonObject &reply,
                const std::optional<NQAPIError> &error)
{
    paging->loadFinished();
    if (error) {
        HNQProgressHUD::showError(NQBaseDataEngine::messageForError(reply, *error), sheet);
        return false;
    }
    HNQProgressHUD::dismiss();
    return true;
}

void present(const UserSession &session, QWidget *sheet, QWidget *over)
{
    QWidget *window = over ? over->window() : nullptr;
    sheet->setParent(window, Qt::Dialog);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    if (window)
        sheet->setWindowModality(Qt::WindowModal);
    const double height = session.screen_height();
    sheet->resize(350, height > 0 ? int(height) : 640);
    sheet->show();
}

} // namespace CatalogSheet
