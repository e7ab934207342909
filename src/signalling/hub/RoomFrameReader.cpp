// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "signalling/hub/RoomFrameReader.h"

#include "core/tools/PZTools.h"
#include "signalling/hub/RoomWire.h"

#include <QFutureWatcher>
#include <QJsonObject>
#include <QPromise>
#include <QThreadPool>

#include <optional>

namespace {

// ---- names sent as numbers ----------------------------------------------------------------------------------------
// A JSON number loses the way it was written once parsed ("1e308" comes back as "1e+308", a long run of digits as
// a rounded number). The names in a gift record are texts a member's client wrote; one sent as a number is taken as
// the text it came as, read from the frame's own text. Only a record that holds such a number is looked at again.

// Reads JSON text that has already parsed as valid, at `at`.
class JsonWalk {
public:
    explicit JsonWalk(QStringView text) : m_text(text) { }

    // The token of the number found by following the object keys in `path` from the top value; none when the path
    // leads elsewhere. Of keys given twice the last counts, as in the parsed object.
    std::optional<QString> numberAt(const QStringList &path)
    {
        m_at = 0;
        return valueAt(path, 0);
    }

private:
    std::optional<QString> valueAt(const QStringList &path, qsizetype depth)
    {
        skipSpace();
        if (depth == path.size()) {
            const qsizetype start = m_at;
            if (m_at < m_text.size() && (m_text[m_at] == u'-' || m_text[m_at].isDigit())) {
                skipValue();
                return m_text.mid(start, m_at - start).toString();
            }
            skipValue();
            return std::nullopt;
        }
        if (m_at >= m_text.size() || m_text[m_at] != u'{') {
            skipValue();
            return std::nullopt;
        }
        ++m_at;
        std::optional<QString> found;
        while (true) {
            skipSpace();
            if (m_at >= m_text.size() || m_text[m_at] == u'}')
                break;
            if (m_text[m_at] == u',') {
                ++m_at;
                continue;
            }
            const QString key = readString();
            skipSpace();
            if (m_at < m_text.size() && m_text[m_at] == u':')
                ++m_at;
            if (key == path[depth])
                found = valueAt(path, depth + 1);
            else
                skipValue();
        }
        ++m_at;
        return found;
    }

    void skipSpace()
    {
        while (m_at < m_text.size()
               && (m_text[m_at] == u' ' || m_text[m_at] == u'\n' || m_text[m_at] == u'\r' || m_text[m_at] == u'\t'))
            ++m_at;
    }

    // A string at `at` (its quotes included), its escapes undone.
    QString readString()
    {
        QString out;
        ++m_at; // the opening quote
        while (m_at < m_text.size() && m_text[m_at] != u'"') {
            QChar c = m_text[m_at++];
            if (c == u'\\' && m_at < m_text.size()) {
                const QChar e = m_text[m_at++];
                switch (e.unicode()) {
                case 'b':
                    c = u'\b';
                    break;
                case 'f':
                    c = u'\f';
                    break;
                case 'n':
                    c = u'\n';
                    break;
                case 'r':
                    c = u'\r';
                    break;
                case 't':
                    c = u'\t';
                    break;
                case 'u': {
                    bool ok = false;
                    c = QChar(char16_t(m_text.mid(m_at, 4).toUShort(&ok, 16)));
                    m_at += 4;
                    break;
                }
                default:
                    c = e;
                    break; // '"', '\\' and '/'
                }
            }
            out.append(c);
        }
        ++m_at; // the closing quote
        return out;
    }

    // Past the value at `at`: a string, a number or word, or an object or array with all it holds.
    void skipValue()
    {
        skipSpace();
        qsizetype nesting = 0;
        do {
            if (m_at >= m_text.size())
                return;
            const QChar c = m_text[m_at];
            if (c == u'"') {
                ++m_at;
                while (m_at < m_text.size() && m_text[m_at] != u'"')
                    m_at += m_text[m_at] == u'\\' ? 2 : 1;
                ++m_at;
            } else if (c == u'{' || c == u'[') {
                ++nesting;
                ++m_at;
            } else if (c == u'}' || c == u']') {
                if (nesting == 0)
                    return; // the end of the enclosing value: an empty one was skipped
                --nesting;
                ++m_at;
            } else if (nesting > 0) {
                ++m_at; // commas, colons, spaces, numbers and words inside
            } else {
                while (m_at < m_text.size() && m_text[m_at] != u',' && m_text[m_at] != u'}' && m_text[m_at] != u']'
                       && !m_text[m_at].isSpace())
                    ++m_at;
            }
        } while (nesting > 0);
    }

    QStringView m_text;
    qsizetype m_at = 0;
};

// The names of a gift broadcast that came as numbers, as they were written in the frame.
void keepGiftNamesAsWritten(QJsonValue &frame, const QString &text)
{
    static const QLatin1StringView kNames[] = {QLatin1StringView("giftName"), QLatin1StringView("userName")};
    if (!frame.isObject())
        return;
    QJsonObject message = frame.toObject();
    if (message.value(QLatin1String("action")) != RoomWire::actionOf(RoomMessage::Gift))
        return;
    QJsonObject data = message.value(QLatin1String("data")).toObject();
    QJsonObject raw = data.value(QLatin1String("raw")).toObject();
    QJsonObject gift = raw.value(QLatin1String("data")).toObject();
    bool changed = false;
    for (const QLatin1StringView name : kNames) {
        if (!gift.value(name).isDouble())
            continue;
        const QStringList path{QStringLiteral("data"), QStringLiteral("raw"), QStringLiteral("data"), QString(name)};
        if (const auto written = JsonWalk(text).numberAt(path)) {
            gift.insert(name, *written);
            changed = true;
        }
    }
    if (!changed)
        return;
    raw.insert(QLatin1String("data"), gift);
    data.insert(QLatin1String("raw"), raw);
    message.insert(QLatin1String("data"), data);
    frame = message;
}

QJsonValue readFrame(const QString &text)
{
    QJsonValue frame = PZTools::jsonStringToNSDictionary(text);
    keepGiftNamesAsWritten(frame, text);
    return frame;
}

// One thread of its own reads the large frames, one after the other: other work of the process never delays them.
QThreadPool &readers()
{
    static QThreadPool *pool = [] {
        auto *threads = new QThreadPool;
        threads->setMaxThreadCount(1);
        return threads;
    }();
    return *pool;
}

} // namespace

RoomFrameReader::RoomFrameReader(std::function<void(const QJsonValue &frame)> deliver, QObject *parent)
    : QObject(parent), m_deliver(std::move(deliver))
{ }

RoomFrameReader::~RoomFrameReader() = default;

void RoomFrameReader::read(const QString &text)
{
    if (text.size() <= kInlineChars) {
        const QJsonValue frame = readFrame(text);
        if (m_queue.isEmpty()) {
            m_deliver(frame);
            return;
        }
        m_queue.append({QFuture<Read>(), frame, false, QVariant()});
        return;
    }
    auto promise = std::make_shared<QPromise<Read>>();
    Pending pending{promise->future(), QJsonValue(), true, QVariant()};
    auto *watcher = new QFutureWatcher<Read>(this);
    connect(watcher, &QFutureWatcher<Read>::finished, this, [this, watcher] {
        watcher->deleteLater();
        handOnReady(false);
    });
    watcher->setFuture(pending.future);
    m_queue.append(std::move(pending));
    readers().start([promise, text, prepare = m_prepare] {
        promise->start();
        Read read{readFrame(text), QVariant()};
        if (prepare)
            read.prepared = prepare(read.value);
        promise->addResult(std::move(read));
        promise->finish();
    });
}

void RoomFrameReader::flush()
{
    handOnReady(true);
}

void RoomFrameReader::discard()
{
    m_queue.clear(); // a worker still reading finishes into a future nobody asks
}

void RoomFrameReader::handOnReady(bool wait)
{
    if (m_handingOn)
        return; // handing on already: a frame's handling asked again
    m_handingOn = true;
    while (!m_queue.isEmpty()) {
        Pending &head = m_queue.first();
        if (head.aside) {
            if (!head.future.isFinished() && !wait)
                break;
            head.future.waitForFinished();
            if (head.future.resultCount() > 0) {
                Read read = head.future.takeResult();
                head.value = std::move(read.value);
                head.prepared = std::move(read.prepared);
            } else {
                head.value = QJsonValue(QJsonValue::Undefined);
            }
        }
        const QJsonValue frame = std::move(head.value);
        m_prepared = std::move(head.prepared);
        m_queue.removeFirst();
        m_deliver(frame); // may discard() what is left
        m_prepared = QVariant();
    }
    m_handingOn = false;
}
