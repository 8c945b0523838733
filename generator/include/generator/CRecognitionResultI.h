#pragma once

// Recognition results: a stretch of the route path that a recognizer found, the number of that
// recognizer, the route part it belongs to and its attribute bag; and the collections that carry
// them from the recognizers to conflict resolution and the items stage.

#include "core/CMyUnkPtr.h"
#include "route/SPathPosition.h"

#include <cstdint>

class CMyUnknownI;
class CRecognitionDataI;

class CRecognitionResultI
{
  public:
    // Copies the begin into position and answers its address.
    virtual SPathPosition* GetBegin(SPathPosition& position) = 0;
    // The same for the end (equal to the begin for a result at one place).
    virtual SPathPosition* GetEnd(SPathPosition& position) = 0;
    // The number the recognizer-id cache gave the recognizer's id text.
    virtual std::uint32_t GetRecognizerId() = 0;
    // The attribute bag; false, the pair untouched, when the result has none.
    virtual bool GetData(CMyUnkPtr<CRecognitionDataI>& data) = 0;
    // The route part of the result.
    virtual std::uint32_t GetStopIndex() = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CRecognitionResultI() = default;
    CRecognitionResultI(const CRecognitionResultI&) = default;
    CRecognitionResultI& operator=(const CRecognitionResultI&) = default;
    virtual ~CRecognitionResultI() = default;
};

class CRecognitionResultCollI
{
  public:
    virtual std::uint32_t GetCount() = 0;
    // Result index (below the count) into the pair; answers the pair.
    virtual CMyUnkPtr<CRecognitionResultI>& GetItem(CMyUnkPtr<CRecognitionResultI>& result,
                                                    std::uint32_t index) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CRecognitionResultCollI() = default;
    CRecognitionResultCollI(const CRecognitionResultCollI&) = default;
    CRecognitionResultCollI& operator=(const CRecognitionResultCollI&) = default;
    virtual ~CRecognitionResultCollI() = default;
};
