#pragma once

// The parsed form of a language expression: a tree of nodes whose texts point into the parsed text.

#include "core/CMyUnkPtr.h"

#include <cstdint>

class CMyUnknownI;

// A run of characters inside the parsed expression text; length counts characters (a surrogate
// pair is one), the text is not terminated after them.
struct SLngTextSpan
{
    const char16_t* text = nullptr;
    std::uint32_t length = 0;
};

// Node kinds of a parsed expression.
enum ELngExpressionNodeKind : std::uint32_t
{
    eLENText = 1,       // {text}
    eLENVariable = 2,   // @name, @name(argument), with the variable mark for @@
    eLENToken = 3,      // #name, #name.origin(arguments)
    eLENIdentifier = 4, // a bare identifier
    eLENGroup = 5,      // ( ... )
    eLENRoot = 6,       // the whole expression
    eLENNumber = 7      // decimal digits, as an argument of a token reference
};

// One node of a parsed expression. A tree is valid only while the text given to the parser lives.
class CLngExpressionTokenI
{
  public:
    // The node kind (ELngExpressionNodeKind).
    virtual std::uint32_t GetKind() = 0;
    // The node's text; false for a node without text (group, root).
    virtual bool GetText(SLngTextSpan& text) = 0;
    virtual std::uint32_t GetChildCount() = 0;
    // Child number index (below the child count), in source order.
    virtual void GetChild(std::uint32_t index, CMyUnkPtr<CLngExpressionTokenI>& child) = 0;
    // The origin of a token reference; false when none was written.
    virtual bool GetOrigin(SLngTextSpan& origin) = 0;
    // 1 for a variable or lookup written with two at signs, else 0.
    virtual std::uint32_t IsVariableReference() = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CLngExpressionTokenI() = default;
};
