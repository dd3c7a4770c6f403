#include <gtest/gtest.h>

#include <thread>

#include "serial/CDeviceLock.h"

namespace {

// Whether another thread could take the lock right now (it lets go again at once).
bool FreeForAnotherThread(CDeviceLock& lock)
{
    bool bTaken = false;
    std::thread other([&] {
        bTaken = lock.TryLock();
        if (bTaken) lock.Unlock();
    });
    other.join();
    return bTaken;
}

TEST(CDeviceLock, IsReentrantAndFreeOnlyAfterAsManyUnlocks)
{
    CDeviceLock lock;
    lock.Lock();
    lock.Lock();
    lock.Unlock();
    EXPECT_FALSE(FreeForAnotherThread(lock));
    lock.Unlock();
    EXPECT_TRUE(FreeForAnotherThread(lock));
}

TEST(CDeviceLock, UnlockFromAThreadThatDoesNotOwnItChangesNothing)
{
    CDeviceLock lock;
    lock.Lock();
    std::thread intruder([&] { lock.Unlock(); });
    intruder.join();
    EXPECT_FALSE(FreeForAnotherThread(lock));
    lock.Unlock();
    EXPECT_TRUE(FreeForAnotherThread(lock));
    // The owner's own surplus Unlock on a free lock does nothing either.
    lock.Unlock();
    EXPECT_TRUE(FreeForAnotherThread(lock));
}

} // namespace
