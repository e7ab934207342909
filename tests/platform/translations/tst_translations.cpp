// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// Qt's own texts in Chinese: once the translation is installed, a file dialog of Qt's own (the one the client uses)
// speaks Chinese in its buttons, labels and filters.
#include "platform/app/QtTranslations.h"

#include <QAbstractButton>
#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The texts a person reads in the dialog: its buttons, its labels and its file-type filter.
QStringList textsOf(QFileDialog &dialog)
{
    QStringList texts;
    for (QAbstractButton *button : dialog.findChildren<QAbstractButton *>())
        if (!button->text().isEmpty())
            texts << button->text();
    for (QLabel *label : dialog.findChildren<QLabel *>())
        if (!label->text().isEmpty())
            texts << label->text();
    return texts;
}

QStringList buttonTexts(QFileDialog &dialog)
{
    QStringList texts;
    if (const auto *box = dialog.findChild<QDialogButtonBox *>())
        for (QAbstractButton *button : box->buttons())
            texts << button->text().remove(QLatin1Char('&'));
    return texts;
}

QFileDialog *openDialog(QWidget &owner)
{
    auto *dialog = new QFileDialog(&owner, QStringLiteral("选择音乐"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

} // namespace

class TestTranslations : public QObject {
    Q_OBJECT
private slots:
    void fileDialogsSpeakChinese()
    {
        QWidget owner;
        owner.show();
        // Without the translation the dialog is English: what the test looks for is really there.
        QFileDialog *english = openDialog(owner);
        QVERIFY2(buttonTexts(*english).contains(QStringLiteral("Open")),
                 qPrintable(buttonTexts(*english).join(QLatin1Char('|'))));
        english->reject();

        QVERIFY(QtTranslations::install(*qApp));
        QFileDialog *dialog = openDialog(owner);
        const QStringList texts = textsOf(*dialog);
        const QStringList buttons = buttonTexts(*dialog);
        // "打开(&O)": the mnemonic stays a Latin letter.
        QVERIFY2(buttons.size() == 2 && buttons.contains(QStringLiteral("取消"))
                     && !buttons.filter(QRegularExpression(QStringLiteral("^打开"))).isEmpty(),
                 qPrintable(buttons.join(QLatin1Char('|'))));
        // No Latin word is left on the dialog ("Look in:", "File name:", "Files of type:").
        const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));
        for (const QString &text : texts)
            QVERIFY2(!word.match(text).hasMatch(), qPrintable(text));
        dialog->reject();

        // The type column of the file list: folders and files by their Chinese names too.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QAbstractFileIconProvider types;
        QCOMPARE(types.type(QFileInfo(folder.path())), QStringLiteral("文件夹"));
    }
};

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
