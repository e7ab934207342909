// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The row list keeps each row where the rows above it put it through every change of the model, measures only
// the rows a page adds, and maps points to rows while scrolled.
#include "catalog/widgets/VLMRowListView.h"

#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTest>

#include <functional>

namespace {

// Row heights come from the model's size hints; the delegate counts how often it is asked.
class CountingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        ++asked;
        return QStyledItemDelegate::sizeHint(option, index);
    }
    mutable int asked = 0;
};

QStandardItem *rowOf(int height)
{
    auto *item = new QStandardItem(QString::number(height));
    item->setSizeHint(QSize(10, height));
    return item;
}

void appendRows(QStandardItemModel &model, int count)
{
    static const int heights[] = {50, 90, 167, 200, 0};
    for (int i = 0; i < count; ++i)
        model.appendRow(rowOf(heights[model.rowCount() % 5]));
}

struct Fixture {
    Fixture()
    {
        view.setItemDelegate(delegate);
        view.setModel(&model);
        view.resize(300, 400);
        view.show();
    }
    QStandardItemModel model;
    VLMRowListView view;
    CountingDelegate *delegate = new CountingDelegate(&view);
};

// Every row lies right below the one before it, as tall as its size hint, across the whole width.
void verifyLayout(const Fixture &f)
{
    const int offset = f.view.verticalScrollBar()->value();
    int top = 0;
    for (int row = 0; row < f.model.rowCount(); ++row) {
        const QModelIndex index = f.model.index(row, 0);
        const int height = index.data(Qt::SizeHintRole).toSize().height();
        QCOMPARE(f.view.visualRect(index), QRect(0, top - offset, f.view.viewport()->width(), height));
        top += height;
    }
    QCOMPARE(f.view.contentsHeight(), top);
    QCOMPARE(f.view.verticalScrollBar()->maximum(), std::max(0, top - f.view.viewport()->height()));
}

} // namespace

class TestRowList : public QObject {
    Q_OBJECT
private slots:
    void rowsStayInPlaceThroughModelChanges_data()
    {
        QTest::addColumn<std::function<void(QStandardItemModel &)>>("change");
        using Change = std::function<void(QStandardItemModel &)>;
        QTest::newRow("page appended") << Change([](QStandardItemModel &m) { appendRows(m, 10); });
        QTest::newRow("row inserted in the middle") << Change([](QStandardItemModel &m) { m.insertRow(7, rowOf(33)); });
        QTest::newRow("row inserted first") << Change([](QStandardItemModel &m) { m.insertRow(0, rowOf(21)); });
        QTest::newRow("rows removed") << Change([](QStandardItemModel &m) { m.removeRows(3, 4); });
        QTest::newRow("row grows") << Change([](QStandardItemModel &m) { m.item(5)->setSizeHint(QSize(10, 400)); });
        QTest::newRow("rows sorted") << Change([](QStandardItemModel &m) { m.sort(0); });
        QTest::newRow("model cleared") << Change([](QStandardItemModel &m) { m.clear(); });
    }
    void rowsStayInPlaceThroughModelChanges()
    {
        QFETCH(std::function<void(QStandardItemModel &)>, change);
        Fixture f;
        appendRows(f.model, 20);
        f.view.verticalScrollBar()->setValue(150);
        verifyLayout(f);
        change(f.model);
        QCoreApplication::processEvents();
        verifyLayout(f);
    }

    void appendingMeasuresOnlyTheNewRows()
    {
        Fixture f;
        appendRows(f.model, 1000);
        QCoreApplication::processEvents();
        const int before = f.delegate->asked;
        appendRows(f.model, 10);
        QCoreApplication::processEvents();
        QCOMPARE(f.delegate->asked - before, 10);
        verifyLayout(f);
    }

    void pointsMapToRowsWhileScrolled()
    {
        Fixture f;
        appendRows(f.model, 20); // heights 50, 90, 167, 200, 0, 50, ...
        f.view.verticalScrollBar()->setValue(100);
        QCOMPARE(f.view.indexAt(QPoint(5, 0)).row(), 1); // y 100: inside the second row (50..140)
        QCOMPARE(f.view.indexAt(QPoint(5, 39)).row(), 1); // y 139: its last pixel
        QCOMPARE(f.view.indexAt(QPoint(5, 40)).row(), 2); // y 140: the third row's first
        QCOMPARE(f.view.indexAt(QPoint(5, 407 - 100)).row(), 3);
        QCOMPARE(f.view.indexAt(QPoint(5, 507 - 100)).row(), 5); // the row of no height is skipped
        QVERIFY(!f.view.indexAt(QPoint(-1, 10)).isValid());
        f.view.verticalScrollBar()->setValue(f.view.verticalScrollBar()->maximum());
        QVERIFY(!f.view.indexAt(QPoint(5, f.view.viewport()->height())).isValid()); // below the last row

        f.view.scrollTo(f.model.index(2, 0), QAbstractItemView::PositionAtTop);
        QCOMPARE(f.view.verticalScrollBar()->value(), 140);
        QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, QPoint(5, 10));
        QCOMPARE(f.view.currentIndex().row(), 2);
        QVERIFY(f.view.selectionModel()->isSelected(f.model.index(2, 0)));
    }
};

QTEST_MAIN(TestRowList)
#include "tst_rowlist.moc"
