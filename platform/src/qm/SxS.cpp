/*
 * Works out the install directory afresh on each call, from the environment or a built-in default,
 * and apart from that keeps one installation record for the process, copied in and out under a
 * mutex.
 */
#include "platform/qm/SxS.h"

#include "platform/win/Crt.h"

#include <cstdlib>
#include <mutex>

#ifndef ROVADEL_INSTALL_HOME
#define ROVADEL_INSTALL_HOME "/usr/local/share/rovadel"
#endif

namespace qm
{
std::string TOVUSxS::GetCurrentInstallDirNarrow()
{
    const char* setting = std::getenv("ROVADEL_HOME");
    // A variable set to an empty text counts as unset.
    std::string folder = setting != nullptr && *setting != 0 ? setting : ROVADEL_INSTALL_HOME;
    // "/opt/x//" becomes "/opt/x", but a lone "/" stays.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::u16string TOVUSxS::GetCurrentInstallDir()
{
    return rovadel::crt::Utf8ToUtf16(GetCurrentInstallDirNarrow());
}

namespace
{
struct InstallationRecord
{
    std::mutex mutex;
    SxSInstallation installation;
};

InstallationRecord& Record()
{
    static InstallationRecord record;
    return record;
}
} // namespace

SxSInstallation TOVUSxS::GetCurrentInstallation()
{
    InstallationRecord& record = Record();
    // Held until the returned copy is made.
    std::lock_guard lock(record.mutex);
    return record.installation;
}

void TOVUSxS::SetCurrentInstallation(const SxSInstallation& installation)
{
    InstallationRecord& record = Record();
    std::lock_guard lock(record.mutex);
    record.installation = installation;
}
} // namespace qm
