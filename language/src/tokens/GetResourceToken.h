#pragma once

// GetResourceToken: the token of a string a token definition names as one of its resources.

#include "core/CMyUnkPtr.h"

#include <cstdint>

class CDirConfigTokenI;
class CLngTokenFactoryI;
class CLngTokenI;

// The token of the string whose id is the definition's resource of key: false when the definition
// has no such resource or the language no such string. Throws std::runtime_error "Not
// implemented" when the string does not compile.
bool GetResourceToken(std::uint32_t key,
                      const CMyUnkPtr<CDirConfigTokenI>& definition,
                      CLngTokenFactoryI& factory,
                      CMyUnkPtr<CLngTokenI>& token);
