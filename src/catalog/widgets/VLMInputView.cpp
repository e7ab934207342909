// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "catalog/widgets/VLMInputView.h"

#include "core/ui/HNQProgressHUD.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

VLMInputView::VLMInputView(QWidget *over, Result result) : QWidget(over), m_result(std::move(result))
{
    setObjectName(QStringLiteral("VLMInputView"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#VLMInputView { background: rgba(0, 0, 0, 120); }"));
    m_box = new QWidget(this);
    m_box->setObjectName(QStringLiteral("VLMInputViewBox"));
    m_box->setAttribute(Qt::WA_StyledBackground);
    m_box->setStyleSheet(QStringLiteral("#VLMInputViewBox { background: white; border-radius: 6px; }"));
    m_box->setFixedSize(300, 150);
    auto *layout = new QVBoxLayout(m_box);
    layout->addWidget(new QLabel(QStringLiteral("请输入直播密码"), m_box));
    m_field = new QLineEdit(m_box);
    m_field->setEchoMode(QLineEdit::Password);
    layout->addWidget(m_field);
    auto *ok = new QPushButton(QStringLiteral("确定"), m_box);
    layout->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, &VLMInputView::okBtnClick);
    connect(m_field, &QLineEdit::returnPressed, this, &VLMInputView::okBtnClick);
    if (over) {
        setGeometry(over->rect());
        over->installEventFilter(this);
    }
    m_box->move((width() - m_box->width()) / 2, (height() - m_box->height()) / 2);
    show();
    raise();
    m_field->setFocus();
}

VLMInputView::~VLMInputView()
{
    // A view that goes with its window ends the entry without an answer.
    answer(std::nullopt);
}

void VLMInputView::okBtnClick()
{
    const QString password = m_field->text();
    if (password.isEmpty()) {
        HNQProgressHUD::showError(QStringLiteral("请输入密码"), this);
        return;
    }
    answer(password);
    deleteLater();
}

void VLMInputView::backgroundClick()
{
    answer(std::nullopt);
    deleteLater();
}

void VLMInputView::answer(std::optional<QString> password)
{
    if (auto result = std::exchange(m_result, nullptr))
        result(std::move(password));
}

bool VLMInputView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        m_box->move((width() - m_box->width()) / 2, (height() - m_box->height()) / 2);
    }
    return QWidget::eventFilter(watched, event);
}

void VLMInputView::mousePressEvent(QMouseEvent *event)
{
    if (!m_box->geometry().contains(event->position().toPoint()))
        backgroundClick();
}
