#pragma once

// CRoadNameStaticImpl: a road name whose texts live in a text pool that outlives it. The list
// reader refills pooled objects instead of making new ones. Create it with
// MakeMyUnk<CRoadNameStaticImpl>(pool).

#include "route/CRoadNameI.h"

#include <cstdint>
#include <string_view>

class CNamesCache;
class CNameGenI;

class CRoadNameStaticImpl : public CRoadNameI
{
  public:
    explicit CRoadNameStaticImpl(CNamesCache& pool) noexcept : m_pool(&pool) {}

    bool IsEmpty(std::int32_t i) override;
    const char16_t* GetComponent(std::int32_t i) override;
    const char16_t* GetFullName() override;
    const char16_t* GetBaseName() override;
    const char16_t* const* GetComponentTexts() noexcept override { return m_components; }

    // Empties every component and the base name; the components of keys in inBase (bit k for key
    // k) make the base name.
    void Refill(std::uint32_t inBase) noexcept;
    // The keys whose kind is 3 or 4 to the generator, as Refill takes them.
    static std::uint32_t BaseNameKeys(CNameGenI& generator);
    // Sets the component of key (0 to 7) to the pooled copy of text.
    void SetComponent(std::uint32_t key, std::u16string_view text);

  protected:
    ~CRoadNameStaticImpl() override = default;

  private:
    // The non-empty texts of the chosen components joined with one space, pooled.
    template <class Pick> const char16_t* Join(Pick pick);

    CNamesCache* m_pool;
    const char16_t* m_components[kRoadNameComponentCount] = {};
    std::uint32_t m_inBase = 0;
    const char16_t* m_baseName = nullptr;
};
