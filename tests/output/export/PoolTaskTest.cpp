#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <stdexcept>

#include "output/export/PoolTask.h"

namespace {

// What the work threw reaches the one who waits for it, once; the task can
// then be used again.
TEST(PoolTask, FinishPassesOnWhatTheWorkThrew)
{
    TPoolTask task;
    task.Start([] { throw std::runtime_error("band failed"); });
    EXPECT_TRUE(task.Started());
    EXPECT_THROW(task.Finish(), std::runtime_error);
    EXPECT_FALSE(task.Started());
    EXPECT_NO_THROW(task.Finish());

    int result = 0;
    task.Start([&result] { result = 42; });
    task.Finish();
    EXPECT_EQ(result, 42);
}

// Work refers to its owner: the task does not go while its work runs.
TEST(PoolTask, GoingWaitsForTheWork)
{
    std::atomic<bool> done{false};
    {
        TPoolTask task;
        task.Start([&done] {
            QThread::msleep(50);
            done = true;
        });
    }
    EXPECT_TRUE(done);
}

// Starting again waits for the work before.
TEST(PoolTask, StartingAgainWaitsForTheWorkBefore)
{
    std::atomic<int> order{0};
    int first = 0, second = 0;
    TPoolTask task;
    task.Start([&] {
        QThread::msleep(30);
        first = ++order;
    });
    task.Start([&] { second = ++order; });
    task.Finish();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}

} // namespace
