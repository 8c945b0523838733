#pragma once

// The faces of the token factory that the tokens themselves use: turning string ids and texts of
// their own into tokens, and the slot through which a measure format makes its measure names
// resolve while its format texts are compiled.

#include "core/CMyUnkPtr.h"

class CLngTokenI;
class CLngTokenNumeric;

// Compiles string ids and expression texts into tokens (the variable mark 0).
class CLngTokenFactoryI
{
  public:
    // True when the language resources hold a string with this id.
    virtual bool HasToken(const char16_t* id) = 0;
    // The token of the string of this id, built once and shared until the factory is reset; false
    // when its text does not compile.
    virtual bool GetToken(const char16_t* id, CMyUnkPtr<CLngTokenI>& token) = 0;
    // The token of an expression text; false when it does not compile.
    virtual bool ParseToken(const char16_t* text, CMyUnkPtr<CLngTokenI>& token) = 0;

  protected:
    CLngTokenFactoryI() = default;
    CLngTokenFactoryI(const CLngTokenFactoryI&) = default;
    CLngTokenFactoryI& operator=(const CLngTokenFactoryI&) = default;
    virtual ~CLngTokenFactoryI() = default;
};

// What a measure format answers for the names of its parts while it is installed.
class CMeasureTokenFactoryI
{
  public:
    // The token of a measure name with its numeric argument (may be empty); false when the name
    // is none of the format's. Failures are thrown.
    virtual bool CreateToken(const char16_t* name,
                             const CMyUnkPtr<CLngTokenNumeric>& numeric,
                             CMyUnkPtr<CLngTokenI>& token) = 0;

  protected:
    CMeasureTokenFactoryI() = default;
    CMeasureTokenFactoryI(const CMeasureTokenFactoryI&) = default;
    CMeasureTokenFactoryI& operator=(const CMeasureTokenFactoryI&) = default;
    virtual ~CMeasureTokenFactoryI() = default;
};

// The slot of the measure token factory: set while a measure format compiles its own texts,
// empty at all other times.
class CMeasureFactoryStateI
{
  public:
    virtual void SetMeasureTokenFactory(const CMyUnkPtr<CMeasureTokenFactoryI>& factory) = 0;
    virtual void ResetMeasureTokenFactory() = 0;

  protected:
    CMeasureFactoryStateI() = default;
    CMeasureFactoryStateI(const CMeasureFactoryStateI&) = default;
    CMeasureFactoryStateI& operator=(const CMeasureFactoryStateI&) = default;
    virtual ~CMeasureFactoryStateI() = default;
};
