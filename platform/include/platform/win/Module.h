#pragma once

// Module handles: the loaded shared object (or program) a piece of code belongs to.

#include "platform/win/Types.h"

#include <atomic>
#include <cstddef>
#include <string>
#include <utility>

struct HINSTANCE__;
using HMODULE = HINSTANCE__*;
using HINSTANCE = HMODULE;

// The full path of the module (UTF-16) into buffer of size units, cut to fit and always
// NUL-terminated; answers the length copied without the NUL, 0 on failure. A null module is the
// program itself.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
// Nothing to switch off on this platform; TRUE.
BOOL DisableThreadLibraryCalls(HMODULE module);

namespace rovadel::win
{
// The module that holds address (a function or variable of it); null when none does.
HMODULE ModuleOfAddress(const void* address);

// A library of ours that a process loads (dlopen) only when it first needs it, so that what the
// library pulls in (GDAL, Xerces-C and the libraries beneath them) is never mapped by a process
// that does not use it. The library lies in the folder of the library that holds an anchor (in the
// build tree as where it is installed) and hands over a table of functions as it loads: a static
// of its own registers it, also when a program links it directly. The table's first member is its
// size, so a library of another build is refused. There is one slot per library for the process,
// kept here, so that a library of a static subsystem registers where that subsystem finds it.
//
//   static OnDemandLibrary& library = OnDemandLibrary::Of("librovadel_x.so.0", sizeof(Table));
//   const auto* table = static_cast<const Table*>(library.Load(&AnchorFunction, why));
class OnDemandLibrary
{
  public:
    // The slot of the library file (a name without folder), whose table is tableSize bytes; made on
    // the first call and never destroyed (a library may be asked for while statics are destroyed).
    static OnDemandLibrary& Of(const char* file, std::size_t tableSize);

    OnDemandLibrary(const OnDemandLibrary&) = delete;
    OnDemandLibrary& operator=(const OnDemandLibrary&) = delete;

    // Keeps table (of size bytes; it lives as long as the process) when size is the size this
    // build's table has; any other is ignored.
    void Register(const void* table, std::size_t size) noexcept;
    // The table when the library is loaded, else null; never loads it.
    const void* IfLoaded() const noexcept { return m_table.load(std::memory_order_acquire); }
    // The table, loading the library from the folder of the library that holds anchor (this
    // platform library's when anchor is null) when none is registered yet; it stays loaded for the
    // process. Null, with why, when it cannot be loaded (dlerror's text) or is of another build
    // ("<path> is of another build"). Safe from any thread.
    const void* Load(const void* anchor, std::string& why);

  private:
    OnDemandLibrary(std::string file, std::size_t tableSize) noexcept
        : m_file(std::move(file)), m_tableSize(tableSize)
    {
    }

    std::string m_file;
    std::size_t m_tableSize;
    std::atomic<const void*> m_table{nullptr};
};
} // namespace rovadel::win
