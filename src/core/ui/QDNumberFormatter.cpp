// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/ui/QDNumberFormatter.h"

#include <QLineEdit>

namespace {
// True when `proposed` is `current` with one run of characters taken out.
bool isDeletion(const QString &proposed, const QString &current)
{
    // Being strictly shorter also keeps the index into `current` within range in the loop below.
    if (proposed.size() >= current.size())
        return false;
    qsizetype prefix = 0;
    while (prefix < proposed.size() && proposed.at(prefix) == current.at(prefix))
        ++prefix;
    // From "12345" to "145" the common prefix is "1" and the rest, "45", ends the current text, so
    // "23" was taken out. From "1234" to "19" the rest, "9", does not, so that is a replacement.
    return current.endsWith(QStringView(proposed).mid(prefix));
}

bool isAsciiDigits(const QString &text)
{
    // Emptying the field is still possible, because that counts as a deletion and is accepted
    // before this check.
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}
} // namespace

QDNumberFormatter::QDNumberFormatter(QObject *parent) : QValidator(parent)
{ }

void QDNumberFormatter::attach(QLineEdit *field)
{
    if (m_field)
        disconnect(m_field, nullptr, this, nullptr);
    m_field = field;
    // textChanged reports only later changes, so the text already in the field is taken here.
    m_current = field ? field->text() : QString();
    if (field)
        connect(field, &QLineEdit::textChanged, this, [this](const QString &text) { m_current = text; });
}

bool QDNumberFormatter::isPartialStringValid(const QString &proposed, const QString &current) const
{
    // Deletions skip the maximum: with a maximum of 100, "5000" may still become "500", so a text
    // above a lowered maximum can be edited down.
    if (proposed == current || isDeletion(proposed, current))
        return true;
    // Needed before the conversion, which would itself accept surrounding spaces or a plus sign.
    if (!isAsciiDigits(proposed))
        return false;
    bool ok = false;
    const quint64 value = proposed.toULongLong(&ok); // fails on overflow, which is above any max
    return ok && value <= m_max;
}

QValidator::State QDNumberFormatter::validate(QString &input, int & /*pos*/) const
{
    return isPartialStringValid(input, m_current) ? Acceptable : Invalid;
}
