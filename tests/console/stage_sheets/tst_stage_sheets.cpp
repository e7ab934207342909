// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The invitation sheet as the application shows it: its buttons and answers, and its end from outside without an
// answer.
#include "console/stage/VLMStageController.h"

#include "TestSettings.h"
#include "TestWaits.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace {

QMessageBox *openBox(QWidget &window)
{
    const QList<QMessageBox *> boxes = window.findChildren<QMessageBox *>();
    for (QMessageBox *box : boxes)
        if (box->isVisible())
            return box;
    return nullptr;
}

QAbstractButton *button(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *b : box->buttons())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

class TstStageSheets : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::useTestSettings(); }

    void answeredOrEnded()
    {
        QWidget window;
        window.resize(400, 300);
        window.show();
        VLMMessageBoxStageSheets sheets;
        QList<int> answers;
        sheets.presentInvitation(QStringLiteral("<b>王主播</b> 邀请您参与视频互动"), &window,
                                 [&](int b) { answers.append(b); });
        QMessageBox *box = openBox(window);
        QVERIFY(box);
        QCOMPARE(box->informativeText(), QStringLiteral("<b>王主播</b> 邀请您参与视频互动"));
        QCOMPARE(box->textFormat(), Qt::PlainText);
        button(box, QStringLiteral("拒绝"))->click();
        QCOMPARE(answers, QList<int>{1});

        sheets.presentInvitation(QStringLiteral("再次邀请"), &window, [&](int b) { answers.append(b); });
        QPointer<QMessageBox> second = openBox(window);
        QVERIFY(second);
        sheets.endInvitation(); // withdrawn: the sheet goes without an answer
        WAIT_VERIFY(!second);
        QCOMPARE(answers, QList<int>{1});
        sheets.endInvitation(); // nothing open: nothing happens
    }
};

QTEST_MAIN(TstStageSheets)
#include "tst_stage_sheets.moc"
