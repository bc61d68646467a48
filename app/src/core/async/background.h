#pragma once

// Work that would hold up the window (reading and scanning a large download, decoding a large
// core message) runs on a small pool of its own threads; the awaiting coroutine resumes on
// its own loop with the result, or with what the work threw.

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <exception>
#include <functional>
#include <memory>

// At most two threads, let go of after a few idle seconds.
QThreadPool &backgroundPool();

template <class R>
QCoro::Task<R> inBackground(std::function<R()> work) {
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> future = promise->future();
    promise->start();
    backgroundPool().start([promise, work = std::move(work)] {
        try {
            promise->addResult(work());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    co_return co_await future;
}
