// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/models/ServerText.h"

#include <QTextBoundaryFinder>

namespace ServerText {

QString shown(const QJsonValue &value)
{
    if (!value.isString())
        return {};
    return cut(value.toString().trimmed(), kMaxShownChars);
}

qsizetype characterStart(const QString &text, qsizetype position)
{
    if (position <= 0)
        return 0;
    if (position >= text.size())
        return text.size();
    // Whether a character begins at `position` depends only on what comes before it and on the code point there, so
    // the finder is given the text up to that code point (two units for a surrogate pair), not the whole text.
    const QStringView head = QStringView(text).left(qMin(text.size(), position + 2));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, head);
    finder.setPosition(position);
    if (finder.isAtBoundary())
        return position;
    return qMax<qsizetype>(0, finder.toPreviousBoundary());
}

QString cut(const QString &text, qsizetype maxChars)
{
    if (text.size() <= maxChars)
        return text;
    if (maxChars < 2)
        return QString(QChar(0x2026));
    return text.left(characterStart(text, maxChars - 1)) + QChar(0x2026);
}

QString logged(const QString &text)
{
    if (text.size() <= kMaxLoggedChars)
        return text;
    return cut(text, kMaxLoggedChars) + QStringLiteral(" (%1 characters)").arg(text.size());
}

} // namespace ServerText
