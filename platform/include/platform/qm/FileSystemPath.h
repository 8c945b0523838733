#pragma once

// FileSystemPath: a UTF-16 file path built part by part. A backslash in a path reads as a
// separator like '/'; parts are joined with '/'.

#include <string>
#include <string_view>

namespace qm
{
class FileSystemPath
{
  public:
    FileSystemPath() = default;
    explicit FileSystemPath(std::u16string_view path) : m_path(path) {}

    // Appends one part (file or folder name, or a relative path) after a separator.
    FileSystemPath& AppendFile(std::u16string_view part);
    // Whether a file or folder exists at the path.
    bool Exists() const;
    bool IsDirectory() const;

    const std::u16string& GetPath() const noexcept { return m_path; }
    const char16_t* c_str() const noexcept { return m_path.c_str(); }
    // The path for the file system (UTF-8, '/' separators).
    std::string Native() const;

  private:
    std::u16string m_path;
};
} // namespace qm
