// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Room frames read as JSON and handed on in the order they came. A frame of up to kInlineChars with none waiting
// before it is read at once. A longer one is read on a worker thread, so that reading a frame of megabytes does not
// hold the main thread, and the frames that come after it wait for it. flush() hands on everything waiting at once
// (waiting for the worker if need be), for events that must come after the frames received before them; discard()
// forgets what is waiting, for a session that ends.
//
// A frame read on the worker can also be prepared there (setPrepare): the values made from it (a chat message of
// megabytes made into its model, its text decoded) reach the main thread ready, beside the frame (prepared()).

#include <QFuture>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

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

    // What the worker makes from each frame it reads, beside the frame; it runs on the worker thread, so it may only
    // read the frame. Frames read at once are not prepared.
    void setPrepare(std::function<QVariant(const QJsonValue &frame)> prepare) { m_prepare = std::move(prepare); }
    // While a frame is handed on: what was prepared from it; none for a frame read at once.
    [[nodiscard]] const QVariant &prepared() const { return m_prepared; }

    void read(const QString &text);
    void flush();
    void discard();
    // Frames read but not handed on yet.
    [[nodiscard]] qsizetype waiting() const { return m_queue.size(); }

private:
    struct Read {
        QJsonValue value;
        QVariant prepared;
    };
    struct Pending {
        QFuture<Read> future; // a frame read on the worker
        QJsonValue value; // a frame read at once
        bool aside = false;
        QVariant prepared;
    };
    void handOnReady(bool wait);

    std::function<void(const QJsonValue &frame)> m_deliver;
    std::function<QVariant(const QJsonValue &frame)> m_prepare;
    QVariant m_prepared;
    QList<Pending> m_queue;
    bool m_handingOn = false;
};
