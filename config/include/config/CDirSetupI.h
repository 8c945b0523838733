#pragma once

// The directions setup of a network dataset: which network attributes give length and time, which
// source fields hold street names, shields and attributes, and which tables hold the signposts,
// road splits and landmarks.
//
// Every object is a counted object held through CMyUnkPtr pairs. A setup is filled once by its
// builder and then only read, except the value records of a caller's own copy. Getters answer
// false and leave their outputs as they were when the requested part is absent; they never throw.
// Texts handed out point into the object and stay valid while it lives and is not changed.

#include "core/CMyUnkPtr.h"

#include <cstdint>

class CMyUnknownI;
class CTableI;
class CDirSourceSetupI;
class CDirShieldDescI;
class CSignPostsI;
class CRoadSplitsI;
class CLandmarksSetupI;
class CLandmarkSourceI;

// Value ids of a setup.
inline constexpr std::uint32_t kDirSetupLengthAttribute = 0;
inline constexpr std::uint32_t kDirSetupTimeAttribute = 1;

class CDirSetupI
{
  public:
    // The first record of id: false when there is none or it is disabled; else the override text
    // when overridden, the default text otherwise ("" when the chosen text is empty).
    virtual bool GetValue(std::uint32_t id, const char16_t*& text) = 0;
    // The setup of a network source; false when there is none.
    virtual bool GetSourceSetup(std::uint32_t sourceId, CMyUnkPtr<CDirSourceSetupI>& setup) = 0;
    virtual bool GetSignPosts(CMyUnkPtr<CSignPostsI>& signPosts) = 0;
    virtual bool GetRoadSplits(CMyUnkPtr<CRoadSplitsI>& roadSplits) = 0;
    // Stores enabled as given in the first record of id; false when there is none.
    virtual bool SetEnabled(std::uint32_t id, std::uint32_t enabled) = 0;
    // Overrides the first record of id with text; false when there is none or copying fails.
    virtual bool SetOverride(std::uint32_t id, const char16_t* text) = 0;
    // Clears the override mark (the override text stays); false when there is no record.
    virtual bool ClearOverride(std::uint32_t id) = 0;
    virtual bool IsValid() = 0;
    // Attribute name pairs: first the network attribute name, second the configuration's name.
    virtual std::uint32_t GetStringPairCount() = 0;
    virtual bool
    GetStringPair(std::int32_t index, const char16_t*& first, const char16_t*& second) = 0;
    // Always true; the pair is empty when the setup holds no landmarks setup.
    virtual bool GetLandmarksSetup(CMyUnkPtr<CLandmarksSetupI>& landmarks) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CDirSetupI() = default;
};

// The directions settings of one network source.
class CDirSourceSetupI
{
  public:
    // Name field sets: set 0 is the primary name, set n the n-th alternate name.
    virtual std::uint32_t GetNameCount() = 0;
    // The field of key in set number set (below the count); false when the set has no such key.
    virtual bool GetNameField(std::int32_t set, std::uint32_t key, const char16_t*& text) = 0;
    // 0 no shields, 1 one shield field, 2 a type field and a number field.
    virtual std::uint32_t GetShieldFieldsKind() = 0;
    virtual bool GetShieldField(const char16_t*& text) = 0;
    virtual bool GetShieldTypeField(const char16_t*& text) = 0;
    virtual bool GetShieldNumberField(const char16_t*& text) = 0;
    virtual bool GetShieldDesc(CMyUnkPtr<CDirShieldDescI>& descriptions) = 0;
    // The field whose value changes where a route crosses an administrative border.
    virtual bool GetAdminAreaField(const char16_t*& text) = 0;
    virtual std::uint32_t GetAttributeFieldCount() = 0;
    // The record at index (below the count). Value types: 0 shape, 1 double, 2 integer, 3 text.
    virtual void GetAttributeField(std::int32_t index,
                                   const char16_t*& attributeName,
                                   const char16_t*& firstField,
                                   const char16_t*& secondField,
                                   std::uint32_t& valueType) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CDirSourceSetupI() = default;
};

// Shield descriptions by shield type.
class CDirShieldDescI
{
  public:
    // The first description whose type equals type ignoring case.
    virtual bool FindDescription(const char16_t* type, const char16_t*& description) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CDirShieldDescI() = default;
};

// The signposts: their streets table with its "Sequence" numbering and the field names.
class CSignPostsI
{
  public:
    virtual std::uint32_t GetLastSequence() = 0;
    virtual std::uint32_t GetFirstSequence() = 0;
    // False until the numbering was found, or when no table is held.
    virtual bool GetStreetsTable(CMyUnkPtr<CTableI>& table) = 0;
    // Field names: 0 "SignPostID", 1 "Sequence", 2 "EdgeFCID", 3 "EdgeFID", 4 "EdgeFrmPos",
    // 5 "EdgeToPos".
    virtual bool GetName(std::uint32_t index, const char16_t*& text) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CSignPostsI() = default;
};

class CRoadSplitsI
{
  public:
    virtual bool GetTable(CMyUnkPtr<CTableI>& table) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CRoadSplitsI() = default;
};

// The landmark sources of all network sources, each with the kind of list it came from.
class CLandmarksSetupI
{
  public:
    virtual std::uint32_t GetCount() = 0;
    // The source at index (below the count); answers its kind (0 or 1), also written to kind.
    virtual std::uint32_t
    GetItem(std::int32_t index, CMyUnkPtr<CLandmarkSourceI>& source, std::uint32_t& kind) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CLandmarksSetupI() = default;
};

class CLandmarkSourceI
{
  public:
    virtual std::uint32_t GetSourceId() = 0;
    // The landmark table, opened through the data sources on first use; false when it cannot be.
    virtual bool GetTable(CMyUnkPtr<CTableI>& table) = 0;
    virtual std::uint32_t GetFlag() = 0;
    virtual const char16_t* GetSecondText() = 0;
    virtual const char16_t* GetThirdText() = 0;
    // Search distance in miles (0.0 when none) and map units per mile (0.0 when unknown).
    virtual void GetDistances(double& searchDistance, double& mapUnitsPerMile) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CLandmarkSourceI() = default;
};
