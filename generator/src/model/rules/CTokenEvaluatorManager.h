#pragma once

// CTokenEvaluatorManager: the operand nodes of every rule parsed through one factory, by their
// text exactly as written. Nodes that bind a facts access are also keyed by it, so that a call
// written alike in a configured fact (no facts) and in a recognizer (the style's facts) is bound
// to each one's own facts.

#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"
#include "generator/CTokenEvaluatorI.h"

#include <cstdint>
#include <vector>

class CFactsAccessI;
class CMyUnknownI;

class CTokenEvaluatorManager
{
  public:
    // The hash a text is kept under; Find and Add take it so that a text looked up and then added
    // is hashed once.
    static std::uint32_t HashOf(const CMyString& text) noexcept;
    // The node stored first for text and facts (null for nodes that bind no facts); empty when
    // none. hash is HashOf(text).
    CMyUnkPtr<CTokenEvaluatorI>
    Find(const CMyString& text, const CFactsAccessI* facts, std::uint32_t hash) const;
    void Add(const CMyString& text,
             const CFactsAccessI* facts,
             const CMyUnkPtr<CTokenEvaluatorI>& node,
             std::uint32_t hash);
    // The counting face.
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CTokenEvaluatorManager() = default;
    CTokenEvaluatorManager(const CTokenEvaluatorManager&) = delete;
    CTokenEvaluatorManager& operator=(const CTokenEvaluatorManager&) = delete;
    virtual ~CTokenEvaluatorManager() = default;

  private:
    // A configuration's rules write some tens of operands: a fixed table of chains, each entry
    // with its text's hash, so that a lookup compares whole texts only when the hashes agree.
    static constexpr std::uint32_t kChains = 64;
    struct SEntry
    {
        std::uint32_t hash = 0;
        std::uint32_t next = 0; // the next entry of the chain plus one, 0 at its end
        CMyString text;
        // Compared only; the node holds the facts it binds, so the pointer stays unique.
        const CFactsAccessI* facts = nullptr;
        CMyUnkPtr<CTokenEvaluatorI> node;
    };
    std::vector<SEntry> m_entries;
    std::uint32_t m_heads[kChains] = {};
};
