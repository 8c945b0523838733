#pragma once

// The road-name field families of a network: "NAME", "ALT_NAME", then "ALT_NAME2" upward while
// present, each with its base-name, type and direction field names.

#include <cstdint>

class CMyString;

// Field indexes within a family.
enum ENamesSetupField : std::uint32_t
{
    eNamesFieldName = 0,      // the family name, e.g. "NAME"
    eNamesFieldBase = 1,      // "BASE_" + name
    eNamesFieldType = 2,      // name + "_TYPE"
    eNamesFieldDirection = 3, // name + "_DIRECTION"
};

class CNamesSetupI
{
  public:
    // The number of families.
    virtual std::uint32_t GetCount() = 0;
    // The field name of a family; an empty text when either index is out of range.
    virtual const CMyString& GetFieldName(std::uint32_t family, std::uint32_t field) = 0;

  protected:
    virtual ~CNamesSetupI() = default;
};
