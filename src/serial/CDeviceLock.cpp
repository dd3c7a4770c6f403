/*
 * Builds re-entrancy on a plain mutex: the atomic owner id tells a thread whether it already holds
 * the lock, and the depth counts its nested takes.
 */
#include "serial/CDeviceLock.h"

void CDeviceLock::Lock()
{
    const std::thread::id self = std::this_thread::get_id();
    if (m_owner.load() == self) {
        ++m_nDepth;
        return;
    }
    m_mutex.lock();
    m_owner.store(self);
    m_nDepth = 1;
}

bool CDeviceLock::TryLock()
{
    const std::thread::id self = std::this_thread::get_id();
    if (m_owner.load() == self) {
        ++m_nDepth;
        return true;
    }
    if (!m_mutex.try_lock()) return false;
    m_owner.store(self);
    m_nDepth = 1;
    return true;
}

void CDeviceLock::Unlock()
{
    if (m_owner.load() != std::this_thread::get_id()) return;
    if (--m_nDepth > 0) return;
    // Cleared while the mutex is still held; after the unlock this could wipe the next owner's id.
    m_owner.store(std::thread::id());
    m_mutex.unlock();
}
