#pragma once

// The world a token factory test compiles and generates in: a stand-in language, style and
// directions network, and a route of items with the caller record the tokens read.

#include "core/CIdentifiersCache.h"
#include "core/CMyUnkWrap.h"
#include "factory/CLngTokenFactoryIm.h"
#include "generator/RouteItems.h"
#include "generator/SDirOutputRecord.h"
#include "language/CLngGenerationContext.h"
#include "language/CLngStringGeneratorI.h"
#include "language/CLngStringI.h"
#include "language/CLngTokenFactoryContext.h"
#include "language/CLngTokenI.h"
#include "platform/win/Crt.h"
#include "route/CPathIm.h"
#include "support/language/FakeLanguageConfig.h"
#include "support/route/FakeDirectionsNetwork.h"
#include "support/route/PathBuilder.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace factory_test
{

using rovadel::test::FakeDirectionsNetwork;
using rovadel::test::FakeLanguage;
using rovadel::test::FakeStyle;

struct FactoryWorld
{
    CMyUnkPtr<FakeLanguage> language = MakeMyUnk<FakeLanguage>();
    CMyUnkPtr<FakeStyle> style = MakeMyUnk<FakeStyle>();
    CMyUnkPtr<FakeDirectionsNetwork> network = MakeMyUnk<FakeDirectionsNetwork>();
    CMyUnkPtr<CIdentifiersCache> identifiers = MakeMyUnk<CIdentifiersCache>();

    CLngTokenFactoryContext Context() const
    {
        CLngTokenFactoryContext context;
        context.resources = language;
        context.network = network;
        context.style = style;
        context.identifiers = identifiers;
        return context;
    }
    CMyUnkPtr<CLngTokenFactoryIm>
    MakeFactory(const SLngTokenTables& tables = GetLngTokenTables()) const
    {
        return MakeMyUnk<CLngTokenFactoryIm>(Context(), tables);
    }
};

// A path of edges with route items on it and the caller record of the item being written.
struct ItemsWorld
{
    explicit ItemsWorld(const std::vector<SNetworkElement>& edges)
        : path(rovadel::test::PathOfRecords(edges))
    {
        record.items = current.Get();
        record.path = path.Get();
    }

    // A new item at position; the last added is the current one.
    CRouteItemImpl& AddItem(const SPathPosition& position, std::uint32_t kind = kRouteItemOrdinary)
    {
        CMyUnkPtr<CRouteItemImpl> item = MakeMyUnk<CRouteItemImpl>(kind, position, 1u, 0u);
        items->Items().Add(item);
        current->SetCurrentIndex(static_cast<std::uint32_t>(items->Items().GetSize() - 1));
        return *item;
    }

    CMyUnkPtr<CPathIm> path;
    CMyUnkPtr<CItemsCollectionImpl> items = MakeMyUnk<CItemsCollectionImpl>();
    CMyUnkPtr<CCurItemsCollectionImpl> current =
        MakeMyUnk<CCurItemsCollectionImpl>(CMyUnkPtr<CItemsCollectionI>(items));
    SDirOutputRecord record;
};

// The text generated for record, or nothing when the expression does not compile.
inline std::optional<std::string>
Compile(CLngTokenFactoryIm& factory, const char16_t* text, SDirOutputRecord* record = nullptr)
{
    CMyUnkPtr<CLngStringGeneratorI> generator;
    if (!factory.CreateExpressionStringGenerator(text, generator))
        return std::nullopt;
    CMyUnkPtr<CLngStringI> string;
    generator->Generate(record, string);
    return rovadel::crt::Utf16ToUtf8(string->GetText());
}

// The result of a token generated for record.
inline CMyUnkPtr<CLngTokenResultI> GenerateFor(const CMyUnkPtr<CLngTokenI>& token,
                                               SDirOutputRecord* record)
{
    const CLngGenerationContext context = MakeStartingGenerationContext(record);
    CMyUnkPtr<CLngTokenResultI> result;
    token->Generate(&context, result);
    return result;
}

} // namespace factory_test
