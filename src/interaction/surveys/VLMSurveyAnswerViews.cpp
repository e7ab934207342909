// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "interaction/surveys/VLMSurveyAnswerViews.h"

#include "core/ui/QDNumberField.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

QLabel *titleLabel()
{
    auto *label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color:black;background:white;font-size:15px;"));
    return label;
}

// The typed text as the answer: one element, or none when empty.
void storeText(VLMQuestionModel *question, const QString &text)
{
    if (question)
        question->myAnswer = text.isEmpty() ? QStringList() : QStringList{text};
}

QString firstAnswer(const VLMQuestionModel *question)
{
    return question && question->answered() ? question->myAnswer->first() : QString();
}

} // namespace

VLMMoreSelectView::VLMMoreSelectView(QWidget *parent) : QWidget(parent), m_title(titleLabel()), m_table(new QListWidget)
{
    m_table->setStyleSheet(QStringLiteral("QListWidget{background:white;border:none;}"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_table, 1);
    connect(m_table, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { selectRow(m_table->row(item)); });
}

void VLMMoreSelectView::setQuestion(VLMQuestionModel *question)
{
    m_question = question;
    m_title->setText(question ? question->title : QString());
    reload();
}

void VLMMoreSelectView::selectRow(int row)
{
    if (!m_question || row < 0 || row >= m_question->options.size())
        return;
    if (!m_question->myAnswer)
        m_question->myAnswer = QStringList();
    VLMOptionModel &clicked = m_question->options[row];
    if (m_question->type == QLatin1String("1")) {
        if (!clicked.isChosen()) {
            for (VLMOptionModel &option : m_question->options)
                option.isSelect = QStringLiteral("0");
            clicked.isSelect = QStringLiteral("1");
            m_question->myAnswer = QStringList{clicked._id};
        }
    } else {
        if (clicked.isChosen()) {
            clicked.isSelect = QStringLiteral("0");
            m_question->myAnswer->removeAll(clicked._id);
        } else {
            clicked.isSelect = QStringLiteral("1");
            m_question->myAnswer->append(clicked._id);
        }
    }
    reload();
}

void VLMMoreSelectView::reload()
{
    m_table->clear();
    if (!m_question)
        return;
    for (const VLMOptionModel &option : std::as_const(m_question->options)) {
        auto *item = new QListWidgetItem(option.title, m_table);
        item->setSizeHint(QSize(0, 50));
        item->setBackground(option.isChosen() ? QColor(0, 148, 140) : QColor(225, 225, 225));
        item->setForeground(option.isChosen() ? Qt::white : Qt::black);
    }
    m_table->clearSelection();
}

VLMQAView::VLMQAView(QWidget *parent) : QWidget(parent), m_title(titleLabel()), m_text(new QPlainTextEdit)
{
    m_text->setStyleSheet(QStringLiteral("background:rgb(240,240,240);border-radius:5px;color:black;"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 50);
    layout->addWidget(m_title);
    layout->addWidget(m_text, 1);
    connect(m_text, &QPlainTextEdit::textChanged, this, &VLMQAView::textDidChange);
}

void VLMQAView::setQuestion(VLMQuestionModel *question)
{
    m_question = nullptr; // showing the stored answer is no change by the user
    m_title->setText(question ? question->title : QString());
    m_text->setPlainText(firstAnswer(question));
    m_question = question;
}

void VLMQAView::textDidChange()
{
    storeText(m_question, m_text->toPlainText());
}

VLMFillNumberView::VLMFillNumberView(QWidget *parent)
    : QWidget(parent), m_title(titleLabel()), m_field(new QDNumberField)
{
    m_field->setFrame(false);
    m_field->setFixedHeight(25);
    m_field->setStyleSheet(QStringLiteral("background:rgb(240,240,240);border-radius:5px;color:black;"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(m_title);
    layout->addWidget(m_field);
    layout->addStretch(1);
    connect(m_field, &QLineEdit::textChanged, this, &VLMFillNumberView::textFieldValueChange);
}

void VLMFillNumberView::setQuestion(VLMQuestionModel *question)
{
    m_question = nullptr;
    m_title->setText(question ? question->title : QString());
    m_field->clear();
    m_field->setText(firstAnswer(question));
    m_question = question;
}

void VLMFillNumberView::textFieldValueChange()
{
    storeText(m_question, m_field->text());
}
