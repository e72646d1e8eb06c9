/*
 * Hands work to the pool and gets back one semaphore permit when it ends, with any exception kept
 * for Finish.
 */
#include "output/export/PoolTask.h"

#include <QThreadPool>
#include <utility>

void TPoolTask::Start(std::function<void()> work)
{
    Wait();
    FError = nullptr;
    QThreadPool::globalInstance()->start([this, work = std::move(work)] {
        try {
            work();
        } catch (...) {
            FError = std::current_exception();
        }
        // Reached after a throw too, otherwise Wait would block forever.
        FDone.release();
    });
    FRunning = true;
}

void TPoolTask::Finish()
{
    Wait();
    if (FError)
        std::rethrow_exception(std::exchange(FError, nullptr));
}

void TPoolTask::Wait() noexcept
{
    // Each start gives one permit, so a second acquire would never return.
    if (!FRunning)
        return;
    FDone.acquire();
    FRunning = false;
}
