#pragma once

// librovadel.so loaded as a host loads it, for the life of a test, so that its classes are in the
// process's class registry.

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace rovadel::test
{
class LoadedLibrary
{
  public:
    LoadedLibrary() : m_handle(dlopen(ROVADEL_SHARED_OBJECT, RTLD_NOW | RTLD_LOCAL))
    {
        EXPECT_NE(m_handle, nullptr) << dlerror();
    }
    ~LoadedLibrary()
    {
        if (m_handle != nullptr)
            dlclose(m_handle);
    }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;
    bool Loaded() const { return m_handle != nullptr; }

  private:
    void* m_handle;
};
} // namespace rovadel::test
