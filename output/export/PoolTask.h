#pragma once
// A piece of work run on Qt's shared thread pool, which its owner waits for
// and which passes on what the work threw. The picture bands and the pages
// of a PDF are compressed through it, so the program keeps one set of
// worker threads.
#include <QSemaphore>
#include <exception>
#include <functional>

class TPoolTask {
public:
    TPoolTask() = default;
    // Waits for work still running: it refers to its owner.
    ~TPoolTask() { Wait(); }
    TPoolTask(const TPoolTask&) = delete;
    TPoolTask& operator=(const TPoolTask&) = delete;

    // Hands the work to the pool; work started before is waited for first
    // and what it threw is dropped.
    void Start(std::function<void()> work);
    bool Started() const { return FRunning; }
    // Waits for the work to end and passes on what it threw.
    void Finish();
    // Waits for the work to end, whatever it threw.
    void Wait() noexcept;

private:
    QSemaphore FDone;
    std::exception_ptr FError;
    bool FRunning = false;
};
