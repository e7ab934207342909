// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The sheet in which a free text of the create-a-live form is typed (its title or introduction). It always opens
// empty; the submit hands the text on unchanged, blanks and line breaks included, and refuses only the empty text.

#include <QWidget>

#include <functional>

class QPlainTextEdit;

class VLMInputTxtController : public QWidget {
    Q_OBJECT
public:
    using SubmitBlock = std::function<void(const QString &text)>;

    VLMInputTxtController(const QString &titleTXT, SubmitBlock submitBlock, QWidget *parent = nullptr);

    void submitBtnClick();
    [[nodiscard]] QPlainTextEdit *textView() const { return m_textView; }

private:
    QPlainTextEdit *m_textView = nullptr;
    SubmitBlock m_submitBlock;
};
