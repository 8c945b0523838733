#pragma once

// The product failures the directions agents answer, each with the string-table message it goes
// with (platform/qm/MessageCatalogue.h). Two more live with their readers: 0x80045003
// (DIRECTIONS_E_FIELD_MISSING, agents/RowValues.h) and 0x80045022 (DIRECTIONS_E_BAD_VALUE_TYPE,
// network/ReadIntegerFieldValue.h).

#include "platform/com/HResult.h"

// No valid solve, no stop classes, or a route without stop junctions (message 108).
inline constexpr HRESULT DIRECTIONS_E_NO_SOLVE = MakeHResult(0x80045026u);
// The network adapter cannot be built or refuses the solve (message 109).
inline constexpr HRESULT DIRECTIONS_E_REBUILD_REQUIRED = MakeHResult(0x80045027u);
// The network dataset's directions settings cannot be read (message 104).
inline constexpr HRESULT DIRECTIONS_E_INVALID_NETWORK_CONFIG = MakeHResult(0x80045028u);
// The generator refuses the directions configuration (message 110).
inline constexpr HRESULT DIRECTIONS_E_INVALID_CONFIG = MakeHResult(0x80045029u);
// The time attribute is empty or not in the network dataset (message 103).
inline constexpr HRESULT DIRECTIONS_E_TIME_ATTRIBUTE = MakeHResult(0x8004506Du);
// Length units the directions cannot be given in (message 115).
inline constexpr HRESULT DIRECTIONS_E_LENGTH_UNITS = MakeHResult(0x80045070u);
// The generator met bad attribute data (message 105).
inline constexpr HRESULT DIRECTIONS_E_ATTRIBUTE_VALUE = MakeHResult(0x80045072u);
// A language the configuration does not have, or the generator refuses (message 119).
inline constexpr HRESULT DIRECTIONS_E_LANGUAGE_NOT_FOUND = MakeHResult(0x800450FFu);
// A style the configuration does not have (message 120).
inline constexpr HRESULT DIRECTIONS_E_STYLE_NOT_FOUND = MakeHResult(0x80045100u);
// Time windows are used and the directions time attribute is not the impedance (message 124).
inline constexpr HRESULT DIRECTIONS_E_TIME_WINDOWS_ATTRIBUTE = MakeHResult(0x80045120u);
