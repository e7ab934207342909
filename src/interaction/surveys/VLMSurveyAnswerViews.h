// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The survey form's answer views, one per kind of question: choices (single and multiple), free text and a number.
// Each shows the question it is given with its stored answer and writes the answer back into that question as the
// user works.

#include "interaction/surveys/VLMSurveyModels.h"

#include <QWidget>

class QDNumberField;
class QLabel;
class QListWidget;
class QPlainTextEdit;

class VLMMoreSelectView : public QWidget {
    Q_OBJECT
public:
    explicit VLMMoreSelectView(QWidget *parent = nullptr);
    void setQuestion(VLMQuestionModel *question);
    // A click on the option row: single choice moves the choice, multiple choice flips it.
    void selectRow(int row);
    [[nodiscard]] QListWidget *tableView() const { return m_table; }

private:
    void reload();

    VLMQuestionModel *m_question = nullptr;
    QLabel *m_title = nullptr;
    QListWidget *m_table = nullptr;
};

class VLMQAView : public QWidget {
    Q_OBJECT
public:
    explicit VLMQAView(QWidget *parent = nullptr);
    void setQuestion(VLMQuestionModel *question);
    [[nodiscard]] QPlainTextEdit *textView() const { return m_text; }

private:
    void textDidChange();

    VLMQuestionModel *m_question = nullptr;
    QLabel *m_title = nullptr;
    QPlainTextEdit *m_text = nullptr;
};

class VLMFillNumberView : public QWidget {
    Q_OBJECT
public:
    explicit VLMFillNumberView(QWidget *parent = nullptr);
    void setQuestion(VLMQuestionModel *question);
    [[nodiscard]] QDNumberField *numberField() const { return m_field; }

private:
    void textFieldValueChange();

    VLMQuestionModel *m_question = nullptr;
    QLabel *m_title = nullptr;
    QDNumberField *m_field = nullptr;
};
