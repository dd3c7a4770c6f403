#pragma once
// A re-entrant lock: the thread that holds it may take it again, and must release it as often
// as it took it. A release by a thread that does not hold it does nothing.

#include <atomic>
#include <mutex>
#include <thread>

class CDeviceLock {
public:
    CDeviceLock() = default;
    CDeviceLock(const CDeviceLock&) = delete;
    CDeviceLock& operator=(const CDeviceLock&) = delete;

    void Lock();
    void Unlock();

    // Takes the lock when it is free or held by the calling thread; false (without waiting)
    // when another thread holds it.
    bool TryLock();

    // Holds the lock for the length of a scope.
    class CHold {
    public:
        explicit CHold(CDeviceLock& lock) : m_lock(lock) { m_lock.Lock(); }
        ~CHold() { m_lock.Unlock(); }
        CHold(const CHold&) = delete;
        CHold& operator=(const CHold&) = delete;

    private:
        CDeviceLock& m_lock;
    };

private:
    std::mutex m_mutex;                        // held while a thread owns the lock
    std::atomic<std::thread::id> m_owner{};    // the owning thread; none when free
    int m_nDepth = 0;                          // how often the owner took it; touched by the owner only
};
