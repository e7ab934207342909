// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/tools/TextLines.h"

#include <QFontMetricsF>
#include <QStringList>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

const QChar kEllipsis(0x2026);

// The text's own line breaks as the one separator the layout breaks lines at.
QString withLineSeparators(QString text)
{
    text.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    for (const QChar c : {QChar(u'\r'), QChar(u'\n'), QChar(QChar::ParagraphSeparator)})
        text.replace(c, QChar::LineSeparator);
    return text;
}

// The lines the layout makes of the text at the width, without their trailing separators and spaces.
QStringList wrappedLines(const QString &text, const QFont &font, qreal width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        QString shown = text.mid(line.textStart(), line.textLength());
        qsizetype end = shown.size();
        while (end > 0 && (shown.at(end - 1) == QChar::LineSeparator || shown.at(end - 1).isSpace()))
            --end;
        shown.truncate(end);
        lines.append(shown);
    }
    layout.endLayout();
    return lines;
}

QString joined(const QStringList &lines, qsizetype count)
{
    return QStringList(lines.mid(0, count)).join(QLatin1Char('\n'));
}

} // namespace

namespace TextLines {

QSizeF size(const QString &lines, const QFont &font)
{
    if (lines.isEmpty())
        return {0, 0};
    // Drawn without wrapping, as a label draws plain text: the same measure the label takes for its size.
    return QFontMetricsF(font).boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::AlignLeft | Qt::AlignTop, lines).size();
}

Fitted fit(const QString &text, const QFont &font, qreal width, qreal maxHeight)
{
    if (text.isEmpty())
        return {};
    const QStringList lines = wrappedLines(withLineSeparators(text), font, width);
    if (lines.isEmpty())
        return {};
    const QFontMetricsF metrics(font);
    const auto fits = [&](qsizetype count) { return size(joined(lines, count), font).height() <= maxHeight; };
    // A first guess from the line spacing, made good by measuring what is drawn.
    qsizetype count = std::clamp<qsizetype>(
        qsizetype(std::floor((maxHeight + metrics.leading()) / metrics.lineSpacing())), 1, lines.size());
    while (count > 1 && !fits(count))
        --count;
    while (count < lines.size() && fits(count + 1))
        ++count;
    Fitted fitted;
    if (count == lines.size()) {
        fitted.text = joined(lines, count);
    } else {
        // The last line kept shows that more follows.
        const QString last = metrics.elidedText(lines.at(count - 1) + kEllipsis, Qt::ElideRight, width);
        fitted.text = joined(lines, count - 1);
        if (count > 1)
            fitted.text += QLatin1Char('\n');
        fitted.text += last.isEmpty() ? QString(kEllipsis) : last;
        fitted.cut = true;
    }
    fitted.size = size(fitted.text, font);
    return fitted;
}

} // namespace TextLines
