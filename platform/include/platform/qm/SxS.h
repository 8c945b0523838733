#pragma once

// TOVUSxS: where the installation lives.
//
// The installation folder is the environment setting ROVADEL_HOME when set and not empty, else the
// folder compiled in when the library was built. It holds "Rovadel/Directions" (directions.xml,
// resources.xml and the language folders) and "Rovadel/Messages" (the message catalogues).

#include <string>

namespace qm
{
// The side-by-side installation record: its key name is Product followed directly by Version.
struct SxSInstallation
{
    std::u16string Product;
    std::u16string Version;
};

class TOVUSxS
{
  public:
    // The installation folder as UTF-16, without a trailing separator.
    static std::u16string GetCurrentInstallDir();
    // The same as a narrow (UTF-8) path.
    static std::string GetCurrentInstallDirNarrow();
    // The current side-by-side installation; this platform has a single installation whose texts
    // are both empty, so registry paths are not rewritten.
    static SxSInstallation GetCurrentInstallation();
    // Replaces the record GetCurrentInstallation answers for the rest of the process (tests, to
    // try the rewriting of registry paths); an empty record puts the default back.
    static void SetCurrentInstallation(const SxSInstallation& installation);
};
} // namespace qm
