/*
 * Builds a string that identifies the loaded ELF objects holding a set of addresses, from their
 * GNU build ids. CodeIdentityOf makes one holder per address, has dl_iterate_phdr show it the
 * loaded objects so that matching holders get a base and build id, then joins the ids in the order
 * of the addresses. The answer is all or nothing: an empty list, an address no object holds, an
 * object without a build id or an exception caught during the walk gives nullopt.
 */
#include "core/CodeIdentity.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <utility>
#include <vector>

#include <elf.h>
#include <link.h>

namespace
{

// The build id note of the loaded object as hex; empty when it has none.
std::string BuildIdOf(const dl_phdr_info& info)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (ElfW(Half) i = 0; i < info.dlpi_phnum; ++i)
    {
        const ElfW(Phdr)& segment = info.dlpi_phdr[i];
        if (segment.p_type != PT_NOTE)
            continue;
        // The notes lie in the object's mapped memory, each a header, a name and a descriptor,
        // both padded to four bytes.
        const auto* at = reinterpret_cast<const unsigned char*>(info.dlpi_addr + segment.p_vaddr);
        std::size_t left = segment.p_memsz;
        while (left >= sizeof(ElfW(Nhdr)))
        {
            ElfW(Nhdr) note;
            std::memcpy(&note, at, sizeof note);
            // Rounds up to a multiple of four: 4 stays 4, 5 becomes 8.
            const std::size_t name = (std::size_t{note.n_namesz} + 3) & ~std::size_t{3};
            const std::size_t descriptor = (std::size_t{note.n_descsz} + 3) & ~std::size_t{3};
            // Checked by subtraction, so that the sizes need not be added up; left is at least
            // sizeof note here, so the first difference cannot go below zero.
            if (name > left - sizeof note || descriptor > left - sizeof note - name)
                break;
            const unsigned char* const body = at + sizeof note;
            // The four bytes compared include the name's closing NUL.
            if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 &&
                std::memcmp(body, "GNU", 4) == 0 && note.n_descsz != 0)
            {
                for (std::size_t k = 0; k < note.n_descsz; ++k)
                {
                    // High half first, so the byte 0x3f becomes "3f".
                    text.push_back(kHex[body[name + k] >> 4]);
                    text.push_back(kHex[body[name + k] & 15]);
                }
                return text;
            }
            at = body + name + descriptor;
            left -= sizeof note + name + descriptor;
        }
    }
    return text;
}

// Whether one of the object's loaded segments holds address.
bool Holds(const dl_phdr_info& info, std::uintptr_t address) noexcept
{
    for (ElfW(Half) i = 0; i < info.dlpi_phnum; ++i)
    {
        const ElfW(Phdr)& segment = info.dlpi_phdr[i];
        const std::uintptr_t start = info.dlpi_addr + segment.p_vaddr;
        // The segment's end is exclusive: with start 0x1000 and size 0x200, 0x11ff is inside and
        // 0x1200 is not. Checking address >= start first keeps the difference from wrapping.
        if (segment.p_type == PT_LOAD && address >= start && address - start < segment.p_memsz)
            return true;
    }
    return false;
}

struct SHolder
{
    std::uintptr_t address = 0;
    // The holding object's base and build id, once found.
    bool found = false;
    std::uintptr_t base = 0;
    std::string buildId;
};

} // namespace

std::optional<std::string> CodeIdentityOf(std::initializer_list<const void*> addresses)
{
    std::vector<SHolder> holders;
    for (const void* address : addresses)
    {
        SHolder& holder = holders.emplace_back();
        holder.address = reinterpret_cast<std::uintptr_t>(address);
    }
    bool failed = false;
    std::pair<std::vector<SHolder>*, bool*> walk{&holders, &failed};
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) -> int
        {
            auto& [into, fault] = *static_cast<std::pair<std::vector<SHolder>*, bool*>*>(data);
            // Nothing may be thrown through the loader's walk.
            try
            {
                for (SHolder& holder : *into)
                    if (!holder.found && Holds(*info, holder.address))
                    {
                        holder.found = true;
                        holder.base = info->dlpi_addr;
                        holder.buildId = BuildIdOf(*info);
                    }
            }
            catch (const std::exception&)
            {
                *fault = true;
                // A nonzero result ends the walk at once.
                return 1;
            }
            return 0;
        },
        &walk);
    if (failed || holders.empty())
        return std::nullopt;
    std::string identity;
    for (std::size_t i = 0; i < holders.size(); ++i)
    {
        if (!holders[i].found || holders[i].buildId.empty())
            return std::nullopt;
        bool named = false;
        // Addresses in the same object share its base, so its id is written once: bases A, A, B
        // give two ids, not three.
        for (std::size_t k = 0; k < i; ++k)
            named = named || holders[k].base == holders[i].base;
        if (named)
            continue;
        identity += holders[i].buildId;
        identity += ';';
    }
    return identity;
}
