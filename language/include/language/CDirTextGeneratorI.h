#pragma once

// Direction text generators: compiled language texts looked up by a numeric key. A text key gives
// a whole text of tagged strings (the route summary), a resource key one string and its tag (the
// strings of stops and maneuvers). Built once per configuration; read-only while generating.

#include "core/CMyArray.h"
#include "core/CMyIntMap.h"
#include "core/CMyUnkPtr.h"

#include <cstdint>

class CDirConfigGroupI;
class CDirConfigResourceI;
class CLngStringGeneratorI;
class CLngStringI;
class CLngTextGenFactoryI;
class CLngTextI;
class CMyUnknownI;

class CDirTextGeneratorI
{
  public:
    // False (text untouched) when the key has no collection; otherwise the collection's text.
    virtual bool
    GenerateText(std::uint32_t textKey, void* callerData, CMyUnkPtr<CLngTextI>& text) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CDirTextGeneratorI() = default;
};

class CDirTextStringGeneratorI
{
  public:
    // False, writing nothing, when the key is not registered, has no generator or gives an empty
    // text; otherwise the string and its tag.
    virtual bool GenerateString(std::uint32_t resourceKey,
                                void* callerData,
                                CMyUnkPtr<CLngStringI>& string,
                                std::uint32_t& tag) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CDirTextStringGeneratorI() = default;
};

// String generators with tags, in the order added.
class CDirStringGeneratorColl
{
  public:
    CDirStringGeneratorColl() = default;
    CDirStringGeneratorColl(const CDirStringGeneratorColl&) = delete;
    CDirStringGeneratorColl& operator=(const CDirStringGeneratorColl&) = delete;
    virtual ~CDirStringGeneratorColl();

    // Throws std::bad_alloc.
    void Add(const CMyUnkPtr<CLngStringGeneratorI>& generator, std::uint32_t tag);
    std::uint32_t GetCount() const noexcept
    {
        return static_cast<std::uint32_t>(m_entries.GetSize());
    }
    // A new text of the strings that are not empty, with their tags, in order.
    void Generate(void* callerData, CMyUnkPtr<CLngTextI>& text);

    virtual CMyUnknownI* GetUnknown() = 0;

  private:
    struct SEntry
    {
        CMyUnkPtr<CLngStringGeneratorI> generator;
        std::uint32_t tag = 0;
    };
    CMyArray<SEntry> m_entries;
};

// The tag of strings compiled from expressions given in code.
inline constexpr std::uint32_t kDirExpressionStringTag = 5;

class CDirTextGeneratorImpl : public CDirTextGeneratorI
{
  public:
    CDirTextGeneratorImpl(CMyUnkPtr<CDirConfigGroupI> group,
                          CMyUnkPtr<CDirConfigResourceI> resources,
                          CMyUnkPtr<CLngTextGenFactoryI> factory) noexcept;
    ~CDirTextGeneratorImpl() override;

    // The collection of a text key, made empty when there is none yet.
    CDirStringGeneratorColl& AddCollection(std::uint32_t textKey);
    // Appends the generator of an expression with kDirExpressionStringTag; "Generic exception"
    // when it does not compile or the key has no collection.
    void AddExpression(std::uint32_t textKey, const char16_t* expression);
    // Appends the generator of the group's string for resourceKey under tag. known: whether the
    // language has that string (0 also when the group lacks the resource, when nothing is added).
    // "Generic exception" when a known string does not compile or the key has no collection.
    void AddString(std::uint32_t textKey,
                   std::uint32_t resourceKey,
                   std::uint32_t tag,
                   std::uint32_t& known);

    bool GenerateText(std::uint32_t textKey, void* callerData, CMyUnkPtr<CLngTextI>& text) override;

    const CMyUnkPtr<CDirConfigResourceI>& GetResources() const noexcept { return m_resources; }

  private:
    CDirStringGeneratorColl& FindCollection(std::uint32_t textKey);

    CMyUnkPtr<CDirConfigGroupI> m_group;
    CMyUnkPtr<CDirConfigResourceI> m_resources;
    CMyUnkPtr<CLngTextGenFactoryI> m_factory;
    CMyIntMap<CMyUnkPtr<CDirStringGeneratorColl>> m_collections{17, 10};
};

class CDirTextStringGeneratorImpl : public CDirTextStringGeneratorI
{
  public:
    CDirTextStringGeneratorImpl(CMyUnkPtr<CDirConfigGroupI> group,
                                CMyUnkPtr<CLngTextGenFactoryI> factory) noexcept;
    ~CDirTextStringGeneratorImpl() override;

    // Registers the generator of the group's string for resourceKey under tag, replacing an
    // earlier registration; a string the language lacks is registered without generator. known:
    // whether the language has it (0 when the group lacks the resource: nothing is registered).
    // "Generic exception" when a known string does not compile.
    void AddString(std::uint32_t resourceKey, std::uint32_t tag, std::uint32_t& known);

    bool GenerateString(std::uint32_t resourceKey,
                        void* callerData,
                        CMyUnkPtr<CLngStringI>& string,
                        std::uint32_t& tag) override;

  private:
    struct SEntry
    {
        CMyUnkPtr<CLngStringGeneratorI> generator;
        std::uint32_t tag = 0;
    };
    CMyUnkPtr<CDirConfigGroupI> m_group;
    CMyUnkPtr<CLngTextGenFactoryI> m_factory;
    CMyIntMap<SEntry> m_strings{17, 10};
};
