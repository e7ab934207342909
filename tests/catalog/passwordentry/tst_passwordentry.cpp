// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The password entry of a protected live: an empty entry is refused and stays, a password is handed on once, the
// cover closes it without an answer, and an entry that goes with its window ends without one too.
#include "TestWaits.h"
#include "catalog/widgets/VLMInputView.h"

#include "core/ui/HNQProgressHUD.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

class TstPasswordEntry : public QObject {
    Q_OBJECT
private slots:
    void answers()
    {
        QWidget over;
        over.resize(600, 400);
        QList<std::optional<QString>> answers;
        QPointer<VLMInputView> entry = new VLMInputView(&over, [&answers](std::optional<QString> p) { answers << p; });
        QCOMPARE(entry->geometry(), over.rect());

        entry->okBtnClick();
        QVERIFY(answers.isEmpty());
        QVERIFY(entry);
        QVERIFY(HNQProgressHUD::shared());
        QCOMPARE(HNQProgressHUD::shared()->titleLabel()->text(), QStringLiteral("请输入密码"));
        QCOMPARE(HNQProgressHUD::shared()->tagImageName(), QStringLiteral("error"));

        entry->passwordField()->setText(QStringLiteral("6666"));
        entry->okBtnClick();
        WAIT_VERIFY(!entry);
        QCOMPARE(answers, (QList<std::optional<QString>>{QStringLiteral("6666")}));

        answers.clear();
        entry = new VLMInputView(&over, [&answers](std::optional<QString> p) { answers << p; });
        QTest::mouseClick(entry, Qt::LeftButton, {}, QPoint(5, 5));
        WAIT_VERIFY(!entry);
        QCOMPARE(answers, (QList<std::optional<QString>>{std::nullopt}));

        answers.clear();
        {
            QWidget window;
            new VLMInputView(&window, [&answers](std::optional<QString> p) { answers << p; });
        }
        QCOMPARE(answers, (QList<std::optional<QString>>{std::nullopt}));
    }
};

QTEST_MAIN(TstPasswordEntry)
#include "tst_passwordentry.moc"
