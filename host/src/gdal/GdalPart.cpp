#include "gdal/GdalPart.h"

#include "platform/win/Module.h"

#include <string>

#ifndef ROVADEL_GDAL_PART
#error "ROVADEL_GDAL_PART names the host's GDAL part (its soname)"
#endif

namespace rovadel::host::detail
{
namespace
{
win::OnDemandLibrary& GdalLibrary()
{
    static win::OnDemandLibrary& library =
        win::OnDemandLibrary::Of(ROVADEL_GDAL_PART, sizeof(GdalPart));
    return library;
}
} // namespace

void RegisterGdalPart(const GdalPart* part) noexcept
{
    GdalLibrary().Register(part, part != nullptr ? part->size : 0);
}

const GdalPart* GdalIfLoaded() noexcept
{
    return static_cast<const GdalPart*>(GdalLibrary().IfLoaded());
}

const GdalPart& Gdal()
{
    std::string why;
    // It lies beside this library.
    if (const void* part = GdalLibrary().Load(reinterpret_cast<const void*>(&GdalIfLoaded), why))
        return *static_cast<const GdalPart*>(part);
    throw GdalUnavailable("GDAL cannot be loaded: " + why);
}

std::unique_ptr<DirectRows> DirectRowsOf(IUnknown* table)
{
    const GdalPart* part = GdalIfLoaded();
    return part != nullptr && table != nullptr ? part->directRows(table) : nullptr;
}
} // namespace rovadel::host::detail
