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

// The lines the layout makes of the text at the width, without their trailing separators and spaces, laid out only
// as far as they are asked for: of a long text only the lines a box holds, and the one after them, cost anything.
class WrappedLines {
public:
    WrappedLines(const QString &text, const QFont &font, qreal width)
        : m_text(text), m_layout(text, font), m_width(width)
    {
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_layout.setTextOption(option);
        m_layout.beginLayout();
    }
    ~WrappedLines() { m_layout.endLayout(); }
    WrappedLines(const WrappedLines &) = delete;
    WrappedLines &operator=(const WrappedLines &) = delete;

    // Whether the text makes at least `count` lines (laying them out if need be).
    bool has(qsizetype count)
    {
        while (m_lines.size() < count && !m_done) {
            QTextLine line = m_layout.createLine();
            if (!line.isValid()) {
                m_done = true;
                break;
            }
            line.setLineWidth(m_width);
            QString shown = m_text.mid(line.textStart(), line.textLength());
            qsizetype end = shown.size();
            while (end > 0 && (shown.at(end - 1) == QChar::LineSeparator || shown.at(end - 1).isSpace()))
                --end;
            shown.truncate(end);
            m_lines.append(shown);
        }
        return m_lines.size() >= count;
    }
    [[nodiscard]] const QString &at(qsizetype i) const { return m_lines.at(i); }
    // The first `count` lines (laid out already) as one text.
    [[nodiscard]] QString joined(qsizetype count) const
    {
        return QStringList(m_lines.mid(0, count)).join(QLatin1Char('\n'));
    }
    [[nodiscard]] qsizetype laidOut() const { return m_lines.size(); }

private:
    const QString m_text;
    QTextLayout m_layout;
    const qreal m_width;
    QStringList m_lines;
    bool m_done = false;
};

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
    WrappedLines lines(withLineSeparators(text), font, width);
    if (!lines.has(1))
        return {};
    const QFontMetricsF metrics(font);
    const auto height = [&](qsizetype count) { return size(lines.joined(count), font).height(); };
    const auto fits = [&](qsizetype count) { return height(count) <= maxHeight; };
    // A first guess from the height of the first line and the step each further line adds (as a label draws them),
    // made good by measuring what is drawn; a guess too high would have lines laid out that are not shown.
    qsizetype guess = 1;
    if (lines.has(2)) {
        const qreal first = height(1);
        const qreal step = height(2) - first;
        const qreal lineStep = step > 0 ? step : metrics.lineSpacing();
        guess = std::max<qsizetype>(1, 1 + qsizetype(std::floor((maxHeight - first) / lineStep)));
    }
    lines.has(guess);
    qsizetype count = std::min(guess, lines.laidOut());
    while (count > 1 && !fits(count))
        --count;
    while (lines.has(count + 1) && fits(count + 1))
        ++count;
    Fitted fitted;
    if (!lines.has(count + 1)) {
        fitted.text = lines.joined(count);
    } else {
        // The last line kept shows that more follows.
        const QString last = metrics.elidedText(lines.at(count - 1) + kEllipsis, Qt::ElideRight, width);
        fitted.text = lines.joined(count - 1);
        if (count > 1)
            fitted.text += QLatin1Char('\n');
        fitted.text += last.isEmpty() ? QString(kEllipsis) : last;
        fitted.cut = true;
    }
    fitted.size = size(fitted.text, font);
    fitted.laidOutLines = lines.laidOut();
    return fitted;
}

} // namespace TextLines
