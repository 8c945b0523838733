/*
 * Builds a UTF-16 path part by part and queries the file system with its native narrow form.
 */
#include "platform/qm/FileSystemPath.h"

#include "platform/win/Crt.h"

#include <filesystem>
#include <system_error>

namespace qm
{
FileSystemPath& FileSystemPath::AppendFile(std::u16string_view part)
{
    // Leading separators are dropped so that "a/" plus "/b" gives "a/b"; a part made only of
    // separators leaves the path unchanged.
    while (!part.empty() && (part.front() == u'/' || part.front() == u'\\'))
        part.remove_prefix(1);
    if (part.empty())
        return *this;
    if (!m_path.empty() && m_path.back() != u'/' && m_path.back() != u'\\')
        m_path.push_back(u'/');
    m_path.append(part);
    return *this;
}

bool FileSystemPath::Exists() const
{
    // With an error code passed in, a failed query yields false instead of throwing.
    std::error_code ec;
    return !m_path.empty() && std::filesystem::exists(Native(), ec);
}

bool FileSystemPath::IsDirectory() const
{
    std::error_code ec;
    return !m_path.empty() && std::filesystem::is_directory(Native(), ec);
}

std::string FileSystemPath::Native() const { return rovadel::crt::NativePath(m_path); }
} // namespace qm
