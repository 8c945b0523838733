#pragma once

// Building where clauses for CTableI::Select from names and values that may come from data.
// Names are always written in double quotes (a double quote inside doubled), text values in
// single quotes (a single quote inside doubled) and numbers in the invariant form, so that
// whatever a name or value holds it stays one name or one value of the clause. Allocation
// failures throw std::bad_alloc.

#include "core/CMyString.h"

#include <cstdint>

// Appends name as a quoted identifier: Name becomes "Name", a"b becomes "a""b".
void AppendQuotedName(CMyString& clause, const char16_t* name);
// Appends text as a quoted text value: O'Brien becomes 'O''Brien'.
void AppendTextLiteral(CMyString& clause, const char16_t* text);
// "name" = value.
CMyString MakeEqualsClause(const char16_t* name, std::int32_t value);
// "name" = 'text'.
CMyString MakeEqualsClause(const char16_t* name, const char16_t* text);
// "name" IN (id1, id2, ...): true; false (clause untouched) for an empty list, which no clause
// can express.
bool MakeIdListClause(const char16_t* name,
                      const std::uint32_t* ids,
                      std::uint32_t count,
                      CMyString& clause);
