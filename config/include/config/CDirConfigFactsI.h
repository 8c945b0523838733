#pragma once

// Configuration model: facts and recognizers of a style.

#include "core/CMyUnkPtr.h"

#include <cstdint>

class CDirConfigFactI;
class CDirConfigRecognizerI;

// The facts of a style in document order.
class CDirConfigFactsI
{
  public:
    virtual std::uint32_t GetCount() = 0;
    // An index outside 0..count-1 gives an empty reference.
    virtual void GetItem(std::int32_t index, CMyUnkPtr<CDirConfigFactI>& fact) = 0;

  protected:
    virtual ~CDirConfigFactsI() = default;
};

// A named rule expression.
class CDirConfigFactI
{
  public:
    virtual const char16_t* GetId() = 0;
    // The rule expression; empty when the fact has no text.
    virtual const char16_t* GetRule() = 0;

  protected:
    virtual ~CDirConfigFactI() = default;
};

// The recognizers of a style in document order.
class CDirConfigRecognitionI
{
  public:
    virtual std::uint32_t GetCount() = 0;
    // An index outside 0..count-1 gives an empty reference.
    virtual void GetItem(std::int32_t index, CMyUnkPtr<CDirConfigRecognizerI>& recognizer) = 0;

  protected:
    virtual ~CDirConfigRecognitionI() = default;
};

// One recognizer: id, type, unconverted parameter texts and an optional rule.
class CDirConfigRecognizerI
{
  public:
    virtual const char16_t* GetId() = 0;
    virtual std::uint32_t GetType() = 0;
    // A parameter present with an empty value is found and gives an empty text.
    virtual std::uint32_t GetParam(std::uint32_t id, const char16_t*& value) = 0;
    // Found only when the rule text is not empty.
    virtual std::uint32_t GetRule(const char16_t*& rule) = 0;

  protected:
    virtual ~CDirConfigRecognizerI() = default;
};
