#pragma once

// The directions attributes factory: each time a style's network section is applied, the
// directions network builds the vocabulary of named attributes that the generator reads per
// element, from the style's attribute list, the network's directions setup and the attributes
// that the network itself provides.
//
//   BuildDirectionsAttributes(provided, setup, section, tables, calculator, convertor, directions);

#include "core/CMyUnkPtr.h"

#include <cstdint>

class CDirConfigNetworkI;
class CDirSetupI;
class CDistanceCalculatorI;
class CNetworkAttributeColl;
class CNetworkSourceConvertorI;
class CTablesCollI;

// Builds a new collection in the fixed order of its steps and puts it into result. Throws
// std::runtime_error "Not implemented" (no attribute list, an unreadable source table or name
// pair, no road-name field setup or locale), "Bad format" (two "source." attributes of one
// origin name), std::bad_alloc; result is then left as it was.
void BuildDirectionsAttributes(const CMyUnkPtr<CNetworkAttributeColl>& provided,
                               const CMyUnkPtr<CDirSetupI>& setup,
                               const CMyUnkPtr<CDirConfigNetworkI>& network,
                               const CMyUnkPtr<CTablesCollI>& tables,
                               const CMyUnkPtr<CDistanceCalculatorI>& calculator,
                               const CMyUnkPtr<CNetworkSourceConvertorI>& convertor,
                               CMyUnkPtr<CNetworkAttributeColl>& result);

// The default integer of a configured attribute's default text: the decimal integer at its start
// (leading white space and a sign accepted, stopping at the first other character), 0 when the
// text does not begin with a number or is null.
std::int32_t DefaultIntegerOf(const char16_t* text) noexcept;
