#pragma once

// QmCriticalSection and QmAutoLock: a recursive lock and its scope guard.

#include <mutex>

namespace qm
{
class QmCriticalSection
{
  public:
    QmCriticalSection() = default;
    QmCriticalSection(const QmCriticalSection&) = delete;
    QmCriticalSection& operator=(const QmCriticalSection&) = delete;

    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }
    bool TryLock() { return m_mutex.try_lock(); }

  private:
    std::recursive_mutex m_mutex;
};

// Holds the section locked for its scope.
class QmAutoLock
{
  public:
    explicit QmAutoLock(QmCriticalSection& section) : m_section(section) { m_section.Lock(); }
    ~QmAutoLock() { m_section.Unlock(); }
    QmAutoLock(const QmAutoLock&) = delete;
    QmAutoLock& operator=(const QmAutoLock&) = delete;

  private:
    QmCriticalSection& m_section;
};
} // namespace qm
