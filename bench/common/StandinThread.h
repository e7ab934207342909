// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The stand-in on a thread of its own, so that a benchmark's main thread carries only the client's work. `setUp`
// runs on that thread once the stand-in has started (to change its data or add routes); so does everything done
// through run().

#include "Standin.h"

#include <QThread>

#include <functional>

class StandinThread {
public:
    explicit StandinThread(const std::function<void(standin::Standin &)> &setUp = {})
    {
        m_thread.start();
        run([this, &setUp](standin::Standin &) {
            if (setUp)
                setUp(*m_standin);
        });
    }
    ~StandinThread()
    {
        QMetaObject::invokeMethod(
            &m_context, [this] { delete m_standin; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    // Runs `work` on the stand-in's thread and waits for it.
    void run(const std::function<void(standin::Standin &)> &work)
    {
        QMetaObject::invokeMethod(
            &m_context,
            [this, &work] {
                if (!m_standin) {
                    m_standin = new standin::Standin;
                    m_standin->start();
                }
                work(*m_standin);
            },
            Qt::BlockingQueuedConnection);
    }
    // The stand-in, for what may be read from any thread (its address).
    [[nodiscard]] const standin::Standin &standin() const { return *m_standin; }

private:
    struct Context : QObject {
        explicit Context(QThread *thread) { moveToThread(thread); }
    };
    QThread m_thread;
    Context m_context{&m_thread};
    standin::Standin *m_standin = nullptr;
};
