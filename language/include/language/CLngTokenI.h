#pragma once

// Tokens and their results. Generating a token answers a result: an ordered list of text pieces
// plus the "variable" flag. A text built from literal words and data-bearing parts is suppressed
// as a whole when all its data-bearing parts came out empty; literal text is not variable, data
// text and the empty result are.

#include "core/CMyUnkPtr.h"

#include <cstdint>

class CMyUnknownI;
struct CLngGenerationContext;

// One text piece of a result.
class CLngTokenTextI
{
  public:
    // The NUL-terminated text of the piece.
    virtual const char16_t* GetText() = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CLngTokenTextI() = default;
};

// What a token produced.
class CLngTokenResultI
{
  public:
    // Exactly 1 for a variable result, 0 otherwise.
    virtual std::uint32_t IsVariable() = 0;
    // The number of pieces.
    virtual std::uint32_t GetCount() = 0;
    // Piece i; callers keep i below the count.
    virtual void GetItem(std::uint32_t i, CMyUnkPtr<CLngTokenTextI>& text) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CLngTokenResultI() = default;
};

// A compiled part of a language expression.
class CLngTokenI
{
  public:
    // Generates the token for the item the context names; the context is read-only. Missing data
    // gives an empty result; failures are thrown (std::runtime_error, std::bad_alloc).
    virtual void Generate(const CLngGenerationContext* context,
                          CMyUnkPtr<CLngTokenResultI>& result) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CLngTokenI() = default;
};
