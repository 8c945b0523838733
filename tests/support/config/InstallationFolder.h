#pragma once

// Points the installation folder (ROVADEL_HOME) at a folder of the test's choosing while it
// lives, and puts the old value back at the end.

#include "support/platform/TempFolder.h"

#include <filesystem>

namespace rovadel::test
{

class InstallationFolder
{
  public:
    explicit InstallationFolder(const std::filesystem::path& folder)
        : m_home("ROVADEL_HOME", folder.string())
    {
    }

  private:
    ScopedEnv m_home;
};

} // namespace rovadel::test
