#pragma once

// Configuration model: the landmark recognizers of a style.

#include "core/CMyUnkPtr.h"

#include <cstdint>

class CMyUnknownI;
class CDirConfigLandmarkRecognizerI;

class CDirConfigLandmarksRecognitionI
{
  public:
    virtual std::uint32_t GetCount() = 0;
    // An index outside 0..count-1 gives an empty reference.
    virtual void GetItem(std::int32_t index,
                         CMyUnkPtr<CDirConfigLandmarkRecognizerI>& recognizer) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CDirConfigLandmarksRecognitionI() = default;
};

class CDirConfigLandmarkRecognizerI
{
  public:
    virtual std::uint32_t GetParam(std::uint32_t id, const char16_t*& value) = 0;
    virtual std::uint32_t GetType() = 0;
    // Empty when the recognizer has no resource.
    virtual const char16_t* GetResource() = 0;

  protected:
    virtual ~CDirConfigLandmarkRecognizerI() = default;
};
