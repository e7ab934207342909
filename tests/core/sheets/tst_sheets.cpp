// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The one sheet helper: plain text, the buttons and their answers, window-modal on a window and application-modal
// (really blocking the other windows) without one; the alert presenter shows the same real sheets.
#include "TestWaits.h"
#include "core/session/PZSingleton.h"
#include "core/ui/Sheet.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A window with one button filling it, to see whether clicks reach it.
struct ButtonWindow {
    QWidget window;
    QPushButton *button = nullptr;
    ButtonWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        button = new QPushButton(QStringLiteral("按钮"), &window);
        layout->addWidget(button);
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestSupport::timeoutMs()));
    }
    // A click as the window system delivers it, so that modality applies.
    void clickThroughWindowSystem()
    {
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, button->geometry().center());
    }
};

QAbstractButton *buttonTitled(QMessageBox *box, const QString &title)
{
    for (QAbstractButton *b : box->buttons())
        if (b->text() == title)
            return b;
    return nullptr;
}

// How many pixels of a part of a picture are light (the face) and dark (the text).
struct Shades {
    int light = 0;
    int dark = 0;
    int all = 0;
};

Shades shadesIn(const QImage &image, const QRect &area)
{
    Shades shades;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const int gray = qGray(image.pixel(x, y));
            shades.light += gray > 200 ? 1 : 0;
            shades.dark += gray < 110 ? 1 : 0;
            ++shades.all;
        }
    return shades;
}

QMessageBox *openSheet()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
            return box;
    return nullptr;
}

} // namespace

class TestSheets : public QObject {
    Q_OBJECT
private slots:
    void applicationModalBlocksOtherWindows()
    {
        ButtonWindow other;
        QSignalSpy clicked(other.button, &QPushButton::clicked);
        other.clickThroughWindowSystem();
        QCOMPARE(clicked.size(), 1);

        bool answered = false;
        QPointer<QMessageBox> box = Sheet::alert(nullptr, QStringLiteral("与服务器断开连接"), [&] { answered = true; });
        QVERIFY(box->isVisible());
        QCOMPARE(box->windowModality(), Qt::ApplicationModal);
        QCOMPARE(QApplication::activeModalWidget(), box.data());
        other.clickThroughWindowSystem();
        QCOMPARE(clicked.size(), 1); // blocked while the sheet is up

        buttonTitled(box, QStringLiteral("确定"))->click();
        QVERIFY(answered);
        WAIT_VERIFY(box.isNull()); // an answered sheet deletes itself
        other.clickThroughWindowSystem();
        QCOMPARE(clicked.size(), 2);
    }

    void windowModalSheetSitsOnItsWindow()
    {
        ButtonWindow owner;
        QWidget *inner = owner.button; // any widget of the window will do
        QPointer<QMessageBox> box = Sheet::alert(inner, QStringLiteral("提示文字"));
        QCOMPARE(box->parentWidget(), &owner.window);
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        QCOMPARE(box->windowTitle(), QStringLiteral("提示"));
        QCOMPARE(box->text(), QStringLiteral("提示文字"));
        QCOMPARE(box->buttons().size(), 1);
        box->buttons().first()->click();
        WAIT_VERIFY(box.isNull());
    }

    void textIsAlwaysPlain()
    {
        AlertSheet sheet;
        sheet.message = QStringLiteral("<b>主文字</b>");
        sheet.informative = QStringLiteral("<a href=\"https://example.org\">链接</a>");
        QPointer<QMessageBox> box = Sheet::present(sheet, nullptr);
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->text(), sheet.message);
        QCOMPARE(box->informativeText(), sheet.informative);
        auto *informative = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
        QVERIFY(informative);
        QCOMPARE(informative->textFormat(), Qt::PlainText);
        box->buttons().first()->click();
    }

    // Which answer each way of closing a confirmation gives.
    void confirmAnswers_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("确定") << QStringLiteral("确定") << true;
        QTest::newRow("取消") << QStringLiteral("取消") << false;
        QTest::newRow("escape") << QStringLiteral("escape") << false;
    }
    void confirmAnswers()
    {
        QFETCH(QString, how);
        QFETCH(bool, confirmed);
        ButtonWindow owner;
        int confirmations = 0;
        QPointer<QMessageBox> box = Sheet::confirm(&owner.window, QStringLiteral("提示"),
                                                   QStringLiteral("您确定要退出直播?"), [&] { ++confirmations; });
        QCOMPARE(box->text(), QStringLiteral("提示"));
        QCOMPARE(box->informativeText(), QStringLiteral("您确定要退出直播?"));
        QStringList titles;
        for (QAbstractButton *b : box->buttons())
            titles << b->text();
        titles.sort();
        QCOMPARE(titles, (QStringList{QStringLiteral("取消"), QStringLiteral("确定")}));
        if (how == QLatin1String("escape"))
            QTest::keyClick(box, Qt::Key_Escape);
        else
            buttonTitled(box, how)->click();
        WAIT_VERIFY(box.isNull());
        QCOMPARE(confirmations, confirmed ? 1 : 0);
    }

    // Every kind of sheet shows dark text on its light face, whatever the style of the panel it opens over (here a
    // dark panel whose labels and buttons are white).
    void sheetsAreReadableOverDarkPanels_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("onWindow");
        for (const bool onWindow : {true, false})
            for (const char *kind : {"alert", "confirm", "information", "custom"})
                QTest::addRow("%s %s", kind, onWindow ? "on a window" : "alone")
                    << QString::fromLatin1(kind) << onWindow;
    }
    void sheetsAreReadableOverDarkPanels()
    {
        QFETCH(QString, kind);
        QFETCH(bool, onWindow);
        ButtonWindow panel;
        panel.window.setStyleSheet(QStringLiteral("QWidget{background:rgb(68,68,68);color:rgb(250,250,249);}"
                                                  "QLabel{color:rgb(250,250,249);}"
                                                  "QPushButton{color:rgb(250,250,249);background:rgb(119,119,119);"
                                                  "border-radius:5px;}"));
        QWidget *parent = onWindow ? panel.button : nullptr;
        // A sheet without a window takes the application's style sheet, as the panel's children do.
        if (!onWindow)
            qApp->setStyleSheet(panel.window.styleSheet());
        QPointer<QMessageBox> box;
        if (kind == QLatin1String("alert")) {
            box = Sheet::alert(parent, QStringLiteral("此直播不允许打赏"));
        } else if (kind == QLatin1String("confirm")) {
            box = Sheet::confirm(parent, QStringLiteral("温馨提示"), QStringLiteral("确定要结束当前答题?"), [] {});
        } else {
            AlertSheet sheet = kind == QLatin1String("information")
                                   ? AlertSheet{}
                                   : AlertSheet::confirmation(QStringLiteral("您确定要退出直播?"));
            if (kind == QLatin1String("information")) {
                sheet.icon = AlertSheet::Icon::Information;
                sheet.message = QStringLiteral("图片已保存到桌面");
            }
            box = Sheet::present(sheet, parent);
        }
        QVERIFY(box);
        QVERIFY(QTest::qWaitForWindowExposed(box, TestSupport::timeoutMs()));
        const QImage image = box->grab().toImage();
        qApp->setStyleSheet(QString());

        QList<QWidget *> parts;
        for (QLabel *label : box->findChildren<QLabel *>())
            if (label->isVisible() && !label->text().isEmpty())
                parts << label;
        const int labels = int(parts.size());
        QCOMPARE(labels, kind == QLatin1String("alert") || kind == QLatin1String("information") ? 1 : 2);
        for (QAbstractButton *button : box->buttons())
            parts << button;
        for (QWidget *part : parts) {
            const QRect area(part->mapTo(box, QPoint()), part->size());
            const Shades shades = shadesIn(image, area);
            const QString what = part->property("text").toString();
            QVERIFY2(shades.light * 2 > shades.all, qPrintable(what + QStringLiteral(": the face is not light")));
            QVERIFY2(shades.dark > 10, qPrintable(what + QStringLiteral(": no dark text")));
        }
        box->buttons().first()->click();
        WAIT_VERIFY(box.isNull());
    }

    // What the parts without widgets ask for arrives as the same real sheets.
    void presenterShowsRealSheets()
    {
        SheetAlertPresenter sheets;
        // The alert under test is shown through the process-wide alert presenter.
        PZSingleton::getInstance()->setAlertPresenter(&sheets);
        bool answered = false;
        PZSingleton::showAlertWithContent(QStringLiteral("服务器说<i>不</i>"), [&] { answered = true; });
        QMessageBox *box = openSheet();
        QVERIFY(box);
        QCOMPARE(box->windowModality(), Qt::ApplicationModal);
        QCOMPARE(box->icon(), QMessageBox::Warning);
        QCOMPARE(box->text(), QStringLiteral("提示"));
        QCOMPARE(box->informativeText(), QStringLiteral("服务器说<i>不</i>"));
        QVERIFY(!answered); // it returns at once; the answer comes with the button
        buttonTitled(box, QStringLiteral("确定"))->click();
        QVERIFY(answered);
        PZSingleton::getInstance()->setAlertPresenter(nullptr);
    }
};

QTEST_MAIN(TestSheets)
#include "tst_sheets.moc"
