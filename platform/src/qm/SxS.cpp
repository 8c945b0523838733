#include "platform/qm/SxS.h"

#include "platform/win/Crt.h"

#include <cstdlib>

#ifndef ROVADEL_INSTALL_HOME
#define ROVADEL_INSTALL_HOME "/usr/local/share/rovadel"
#endif

namespace qm
{
std::string TOVUSxS::GetCurrentInstallDirNarrow()
{
    const char* setting = std::getenv("ROVADEL_HOME");
    std::string folder = setting != nullptr && *setting != 0 ? setting : ROVADEL_INSTALL_HOME;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::u16string TOVUSxS::GetCurrentInstallDir()
{
    return rovadel::crt::Utf8ToUtf16(GetCurrentInstallDirNarrow());
}

SxSInstallation TOVUSxS::GetCurrentInstallation() { return {}; }
} // namespace qm
