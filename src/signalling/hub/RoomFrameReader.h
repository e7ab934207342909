// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Room frames read as JSON and handed on in the order they came. A frame of up to kInlineChars with none waiting
// before it is read at once. A longer one is read on a worker thread, so that reading a frame of megabytes does not
// hold the main thread, and the frames that come after it wait for it. flush() hands on everything waiting at once
// (waiting for the worker if need be), for events that must come after the frames received before them; discard()
// forgets what is waiting, for a session that ends.

#include <QFuture>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class RoomFrameReader : public QObject {
    Q_OBJECT
public:
    // Longest frame read on the main thread (reading takes about 20 ms a megabyte).
    static constexpr qsizetype kInlineChars = 256 * 1024;

    // `deliver` gets each frame read (undefined for a text that is not JSON), on the main thread.
    explicit RoomFrameReader(std::function<void(const QJsonValue &frame)> deliver, QObject *parent = nullptr);
    ~RoomFrameReader() override;

    void read(const QString &text);
    void flush();
    void discard();
    // Frames read but not handed on yet.
    [[nodiscard]] qsizetype waiting() const { return m_queue.size(); }

private:
    struct Pending {
        QFuture<QJsonValue> future; // a frame read on the worker
        QJsonValue value; // a frame read at once
        bool aside = false;
    };
    void handOnReady(bool wait);

    std::function<void(const QJsonValue &frame)> m_deliver;
    QList<Pending> m_queue;
    bool m_handingOn = false;
};
