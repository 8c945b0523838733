// Keeps the suite away from the user's own registry store: every test that does not choose a
// store file of its own uses a fresh one in the temporary folder.

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <system_error>
#include <unistd.h>

namespace
{
class RegistryStoreEnvironment : public testing::Environment
{
  public:
    void SetUp() override
    {
        m_folder = std::filesystem::temp_directory_path() /
                   ("rovadel-platform-tests-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
        ::setenv("ROVADEL_REGISTRY", (m_folder / "registry").c_str(), 1);
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

  private:
    std::filesystem::path m_folder;
};

const testing::Environment* const kRegistryStore =
    testing::AddGlobalTestEnvironment(new RegistryStoreEnvironment());
} // namespace
