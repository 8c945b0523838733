#pragma once

// Numbers a file stores in a form their field cannot answer faithfully: a text or a blob in a
// number field (read as 0 or as the number the text begins with), and in a whole-number field a
// fraction or a number beyond the field's range (cut, or wrapped around). The tables read from a
// GeoPackage, through GDAL or into memory, say where they hold one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rovadel::host::gdb
{
// The first such value: the row's id, the field's name and what is wrong ("holds the text
// \"abc\"").
struct UnreadableNumber
{
    std::int64_t oid = 0;
    std::string field;
    std::string why;
};

class StoredNumberCheck
{
  public:
    // The first row holding such a value among the given fields (matched ignoring case; fields
    // that are no number fields are passed over), or among all number fields when fields is null;
    // of that row, the first such field. nullopt when the rows hold none.
    virtual std::optional<UnreadableNumber>
    FindUnreadableNumber(const std::vector<std::string>* fields) = 0;

  protected:
    StoredNumberCheck() = default;
    StoredNumberCheck(const StoredNumberCheck&) = default;
    StoredNumberCheck& operator=(const StoredNumberCheck&) = default;
    virtual ~StoredNumberCheck() = default;
};

// The range of a whole-number field type of the host (small or long integer).
std::pair<long long, long long> WholeNumberRange(std::int32_t fieldType);
// What is wrong with a value stored as storedType ("text", "blob", "integer" or "real") in a field
// of that type, its stored text as the file gives it (cut to 40 bytes).
std::string
UnreadableNumberWhy(std::int32_t fieldType, std::string_view storedType, std::string text);
} // namespace rovadel::host::gdb
