// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Work that would hold the main thread too long, done on a worker thread: `work` runs on the pool (it must touch
// nothing the main thread changes meanwhile: give it copies), and `done` gets its result on the thread of `context`
// afterwards, unless `context` has gone by then.

#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>

#include <functional>
#include <memory>

namespace Background {

template <class Result>
void run(QObject *context, std::function<Result()> work, std::function<void(Result)> done,
         QThreadPool *pool = QThreadPool::globalInstance())
{
    auto promise = std::make_shared<QPromise<Result>>();
    auto *watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcher<Result>::finished, context, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        QFuture<Result> future = watcher->future();
        if (future.resultCount() > 0)
            done(future.takeResult());
    });
    watcher->setFuture(promise->future());
    pool->start([promise, work = std::move(work)] {
        promise->start();
        promise->addResult(work());
        promise->finish();
    });
}

} // namespace Background
