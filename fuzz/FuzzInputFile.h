#pragma once

// For parsers that read a file by path: the fuzz input written to a file of this process's own
// (under TMPDIR, or /tmp), overwritten by each run.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace rovadel::fuzz
{

// Writes the input to a file named after suffix ("directions.xml") and answers its path (empty
// when it cannot be written).
inline std::string WriteInputFile(const std::uint8_t* data, std::size_t size, const char* suffix)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                       "/rovadel-fuzz-" + std::to_string(::getpid()) + "-" + suffix;
    // Removed when the process ends normally.
    struct Remover
    {
        std::string path;
        ~Remover()
        {
            std::remove(path.c_str());
        }
    };
    static thread_local Remover remover;
    remover.path = path;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return {};
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    if (std::fclose(file) != 0 || !written)
        return {};
    return path;
}

} // namespace rovadel::fuzz
