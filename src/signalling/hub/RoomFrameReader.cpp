// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "signalling/hub/RoomFrameReader.h"

#include "core/tools/PZTools.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>

namespace {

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
        const QJsonValue frame = PZTools::jsonStringToNSDictionary(text);
        if (m_queue.isEmpty()) {
            m_deliver(frame);
            return;
        }
        m_queue.append({QFuture<QJsonValue>(), frame, false});
        return;
    }
    auto promise = std::make_shared<QPromise<QJsonValue>>();
    Pending pending{promise->future(), QJsonValue(), true};
    auto *watcher = new QFutureWatcher<QJsonValue>(this);
    connect(watcher, &QFutureWatcher<QJsonValue>::finished, this, [this, watcher] {
        watcher->deleteLater();
        handOnReady(false);
    });
    watcher->setFuture(pending.future);
    m_queue.append(std::move(pending));
    readers().start([promise, text] {
        promise->start();
        promise->addResult(PZTools::jsonStringToNSDictionary(text));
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
            head.value = head.future.resultCount() > 0 ? head.future.result() : QJsonValue(QJsonValue::Undefined);
        }
        const QJsonValue frame = std::move(head.value);
        m_queue.removeFirst();
        m_deliver(frame); // may discard() what is left
    }
    m_handingOn = false;
}
