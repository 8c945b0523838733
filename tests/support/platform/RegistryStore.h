#pragma once

// Points the registry store at a file of its own in a temporary folder while it lives (empty at
// first), and puts the default store back at the end.

#include "platform/win/Registry.h"
#include "support/platform/TempFolder.h"

namespace rovadel::test
{
class ScopedRegistryStore
{
  public:
    ScopedRegistryStore() { rovadel::win::SetRegistryFilePath((m_folder.Path() / "store").string()); }
    ~ScopedRegistryStore() { rovadel::win::SetRegistryFilePath(""); }
    ScopedRegistryStore(const ScopedRegistryStore&) = delete;
    ScopedRegistryStore& operator=(const ScopedRegistryStore&) = delete;

  private:
    TempFolder m_folder;
};
} // namespace rovadel::test
