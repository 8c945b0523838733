#pragma once

// CLngTextGenFactoryI: the token factory as the generator, the items evaluator and the
// directions output see it: string generators by string id or by expression text.
//
// CreateTokenFactory makes the factory of one generator configuration (one style, language and
// network) over a CLngTokenFactoryContext.

#include "core/CMyUnkPtr.h"

class CMyUnknownI;
class CLngStringGeneratorI;
struct CLngTokenFactoryContext;

class CLngTextGenFactoryI
{
  public:
    // True when the language resources hold a string with this id.
    virtual bool HasToken(const char16_t* id) = 0;
    // A new string generator over the token of the string of this id (an id without a string
    // gives the empty text); false when the text does not compile. Throws std::bad_alloc.
    virtual bool CreateStringGenerator(const char16_t* id,
                                       CMyUnkPtr<CLngStringGeneratorI>& generator) = 0;
    // A new string generator over the token of an expression text; false when it does not
    // compile. Throws std::bad_alloc.
    virtual bool CreateExpressionStringGenerator(const char16_t* text,
                                                 CMyUnkPtr<CLngStringGeneratorI>& generator) = 0;
    // Drops every cached token and the shared empty result; later requests build anew.
    virtual void Reset() = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CLngTextGenFactoryI() = default;
    CLngTextGenFactoryI(const CLngTextGenFactoryI&) = default;
    CLngTextGenFactoryI& operator=(const CLngTextGenFactoryI&) = default;
    virtual ~CLngTextGenFactoryI() = default;
};

// The token factory over a copy of context (each reference counted). Throws std::runtime_error
// "Not implemented" when the style has no network section or that gives no names setup, and
// std::bad_alloc.
void CreateTokenFactory(const CLngTokenFactoryContext& context,
                        CMyUnkPtr<CLngTextGenFactoryI>& factory);
