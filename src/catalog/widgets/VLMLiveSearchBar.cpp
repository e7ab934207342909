// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "catalog/widgets/VLMLiveSearchBar.h"

#include "core/ui/QDNumberField.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

VLMLiveSearchBar::VLMLiveSearchBar(Field field, QWidget *parent) : QWidget(parent)
{
    auto *bar = new QHBoxLayout(this);
    bar->setContentsMargins(8, 6, 8, 6);
    m_field = field == Field::Digits ? new QDNumberField(this) : new QLineEdit(this);
    m_field->setPlaceholderText(QStringLiteral("请输入直播号"));
    m_field->installEventFilter(this);
    m_enter = new QPushButton(QStringLiteral("进入"), this);
    connect(m_enter, &QPushButton::clicked, this, [this] { emit enterRequested(m_field->text()); });
    m_refresh = new QPushButton(QStringLiteral("刷新"), this);
    connect(m_refresh, &QPushButton::clicked, this, &VLMLiveSearchBar::refreshRequested);
    bar->addWidget(m_field, 1);
    bar->addWidget(m_enter);
    bar->addWidget(m_refresh);
}

bool VLMLiveSearchBar::eventFilter(QObject *watched, QEvent *event)
{
    // Return in the field enters the live; the key is still passed on to the field.
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            emit enterRequested(m_field->text());
    }
    return QWidget::eventFilter(watched, event);
}
