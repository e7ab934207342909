// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/ui/QDNumberField.h"

#include "core/ui/QDNumberFormatter.h"

#include <QDebug>

// Ties a line edit to one formatter, which the field owns and which serves both as its validator
// and as the holder of the maximum. The formatter is attached to the field so that it can judge
// each edit against the text before it.
QDNumberField::QDNumberField(QWidget *parent) : QLineEdit(parent), m_formatter(new QDNumberFormatter(this))
{
    m_formatter->attach(this);
    setValidator(m_formatter);
    setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhLatinOnly | Qt::ImhNoPredictiveText);
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

quint64 QDNumberField::max() const
{
    return m_formatter->max();
}

void QDNumberField::setMax(quint64 max)
{
    m_formatter->setMax(max);
}

void QDNumberField::setFormatter(QValidator *formatter)
{
    if (formatter == m_formatter)
        return;
    // Reached for a null pointer too, so the formatter cannot be removed this way.
    qDebug().noquote() << "Can't change formatter";
}
