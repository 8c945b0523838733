#pragma once

// The attribute bag of a recognition: u32 attribute ids (generator/RecognitionAttributes.h) to
// double values. A composite bag keeps one plain bag per part number (the origin of a result merged
// into it); its own values live in part kRecognitionOwnPart. The bags are held through counted
// pairs; the classes are in generator/RecognitionData.h.

#include <cstdint>

// The part of a composite bag that holds its own values; also "no part" in a merge.
inline constexpr std::uint32_t kRecognitionOwnPart = 0xFFFFFFFFu;

class CRecognitionDataI
{
  public:
    // The value of id in a part: a plain bag has no parts and answers false; a composite bag
    // answers the part's value, false when the part or the id is absent. Nothing is written on
    // false.
    virtual bool GetDoubleOf(std::uint32_t part, std::uint32_t id, double& value) = 0;
    virtual bool GetIntOf(std::uint32_t part, std::uint32_t id, std::uint32_t& value) = 0;
    // The bag's own value of id.
    virtual bool GetDouble(std::uint32_t id, double& value) = 0;
    // The own value truncated toward zero to a 64-bit integer, of which the low 32 bits are
    // written (-1.0 gives 0xFFFFFFFF); NaN and values beyond the 64-bit range give 0.
    virtual bool GetInt(std::uint32_t id, std::uint32_t& value) = 0;

  protected:
    CRecognitionDataI() = default;
    CRecognitionDataI(const CRecognitionDataI&) = default;
    CRecognitionDataI& operator=(const CRecognitionDataI&) = default;
    virtual ~CRecognitionDataI() = default;
};

class CRecognitionDataEditI : public CRecognitionDataI
{
  public:
    // Stores a value in a part (made when absent); a plain bag ignores it.
    virtual void SetDoubleOf(std::uint32_t part, std::uint32_t id, double value) = 0;
    // Stores the bag's own value of id, replacing an earlier one. Throws std::bad_alloc.
    virtual void SetDouble(std::uint32_t id, double value) = 0;
};
