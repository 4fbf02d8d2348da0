/*
 * Checks the guard that lets one copy of the program run at a time, using a lock file named after
 * the program in a given folder. The lock lasts as long as the object that took it, and one left
 * by a dead process does not block the next start.
 */
#include "platform/SingleInstance.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(SingleInstanceTest, SecondCopyIsRefusedUntilTheFirstEnds)
{
    QTemporaryDir dir;
    {
        SingleInstance first(QStringLiteral("NoRepeat"), dir.path());
        ASSERT_TRUE(first.acquired());
        EXPECT_TRUE(first.lockPath().endsWith(QStringLiteral("NoRepeat.lock")));
        // Both guards live in the same process, so the lock must hold even against its own
        // process.
        SingleInstance second(QStringLiteral("NoRepeat"), dir.path());
        EXPECT_FALSE(second.acquired());
    }
    // The block's end destroyed the first guard, which released the lock.
    SingleInstance again(QStringLiteral("NoRepeat"), dir.path());
    EXPECT_TRUE(again.acquired());
}

TEST(SingleInstanceTest, LockOfACrashedProcessIsTakenOver)
{
    QTemporaryDir dir;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Takes the guard and dies without releasing it, as a crash would.
        auto* guard = new SingleInstance(QStringLiteral("NoRepeat"), dir.path());
        ::_exit(guard->acquired() ? 0 : 1);
    }
    // Waiting also reaps the child; until then its process id would still exist.
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Shows that the lock file really was left behind, so the next guard takes over a stale lock
    // and not a free one.
    ASSERT_TRUE(QFile::exists(dir.filePath(QStringLiteral("NoRepeat.lock"))));

    SingleInstance next(QStringLiteral("NoRepeat"), dir.path());
    EXPECT_TRUE(next.acquired());
}

} // namespace
