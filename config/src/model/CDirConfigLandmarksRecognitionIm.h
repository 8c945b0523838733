/*
 * Holds landmark recognizers as a list, each with a type, a resource text and parameters looked up
 * by a numeric id.
 */
#pragma once

// The landmark recognizers of a style.

#include "config/CDirConfigLandmarksRecognitionI.h"
#include "model/DirConfigModelHelpers.h"

class CDirConfigLandmarksRecognitionIm
    : public rovadel::config::detail::CDirConfigListIm<CDirConfigLandmarksRecognitionI,
                                                       CDirConfigLandmarkRecognizerI>
{
};

class CDirConfigLandmarkRecognizerIm : public CDirConfigLandmarkRecognizerI
{
  public:
    std::uint32_t GetParam(std::uint32_t id, const char16_t*& value) override
    {
        return m_params.Lookup(id, value);
    }
    std::uint32_t GetType() override { return m_type; }
    const char16_t* GetResource() override { return m_resource.GetText(); }

    void SetType(std::uint32_t type) noexcept { m_type = type; }
    void SetParam(std::uint32_t id, const char16_t* value) { m_params.Set(id, value); }
    void SetResource(const char16_t* stringId) { m_resource = stringId; }

  private:
    CMyString m_resource;
    // GetType has no flag beside it, so a recognizer whose type was never set cannot be told from
    // one set to 1.
    std::uint32_t m_type = 1; // passage
    rovadel::config::detail::CDirKeyedTexts m_params;
};
