#pragma once

// The network-provided directions attributes: what the network itself can answer, built once per
// loading of the network's attributes (once per solve). In this order: "ONE_WAY", "ROADGROUP",
// "FROMAZIMUTH", "TOAZIMUTH", "FROMVALENCY", "TOVALENCY", then one entry per usable attribute of
// the network dataset in the dataset's order (restrictions only when the solve avoids them rather
// than prohibiting them). Lookups take the first match, so the built-in names hide network
// attributes of the same name.
//
//   SNetworkAttributeSources sources{dataset, storage, restrictedSearcher, &restrictions};
//   BuildNetworkAttributes(sources, m_provided, m_directions);

#include "core/CMyUnkPtr.h"
#include "host/network/NetworkDataset.h"
#include "network/CNetworkAttributeColl.h"
#include "network/CNetworkElementsStorage.h"
#include "network/SRestrictionAttributeList.h"
#include "platform/com/IUnknown.h"

struct SNetworkAttributeSources
{
    // The network dataset (its attributes and directions settings).
    rovadel::host::INetworkDataset* dataset = nullptr;
    // Reusable elements, the network query and the element index.
    CMyUnkPtr<CNetworkElementsStorage> storage;
    // The adjacency searcher with the solve's prohibiting restrictions (its one-way face answers
    // ONE_WAY).
    IUnknown* restrictedSearcher = nullptr;
    // The solve's restrictions with how each acts.
    const SRestrictionAttributeList* restrictions = nullptr;
};

// Replaces provided and directions by new collections and fills provided. Throws
// std::runtime_error "Generic exception" for a failed host read (the attribute count, an
// attribute's name, id, data type, usage or units, the directions settings, the searcher's one-way
// face) and for a network without attributes, "Not implemented" when the network has no
// directions settings or lacks the road-class attribute they name, std::bad_alloc for memory.
void BuildNetworkAttributes(const SNetworkAttributeSources& sources,
                            CMyUnkPtr<CNetworkAttributeColl>& provided,
                            CMyUnkPtr<CNetworkAttributeColl>& directions);
