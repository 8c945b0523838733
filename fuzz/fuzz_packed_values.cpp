// The edge sources' kept values of the packed topology's row (`FeatureValues` of
// network_topology_packed) unpacked as an open takes them (UnpackValues). The input is the blob.
// A refusal is an expected outcome; values unpacked must hold together (a row of values per
// object id, the ids ascending, numbers finite) and pack again into bytes that unpack alike.

#include "network/PackedValues.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
using namespace rovadel::host;
using namespace rovadel::host::network;

void Require(bool holds)
{
    if (!holds)
        std::abort();
}

bool SameValues(const std::vector<PackedSourceValues>& a, const std::vector<PackedSourceValues>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].sourceId != b[i].sourceId || a[i].hasShapes != b[i].hasShapes ||
            a[i].fields != b[i].fields || a[i].oids != b[i].oids || a[i].values != b[i].values)
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<PackedSourceValues> sources;
    if (!UnpackValues(data, size, &sources))
        return 0;
    for (const PackedSourceValues& s : sources)
    {
        Require(s.values.Rows() == s.oids.size() && s.values.Width() == s.fields.size());
        for (std::size_t r = 1; r < s.oids.size(); ++r)
            Require(s.oids[r - 1] < s.oids[r]);
        for (std::size_t f = 0; f < s.values.Width(); ++f)
        {
            // Each column holds a value for each row, in the vector of its kind.
            const KeptValues::Column& c = s.values.ColumnAt(f);
            Require(c.wholes.size() == (c.kind == KeptValues::Kind::Whole ? s.oids.size() : 0));
            Require(c.doubles.size() == (c.kind == KeptValues::Kind::Double ? s.oids.size() : 0));
            Require(c.any.size() == (c.kind == KeptValues::Kind::Any ? s.oids.size() : 0));
        }
        for (std::size_t i = 0; i < s.values.size(); ++i)
            if (const FieldValue v = s.values[i]; const auto* d = std::get_if<double>(&v))
                Require(std::isfinite(*d));
    }
    const std::vector<std::uint8_t> again = PackValues(sources);
    std::vector<PackedSourceValues> reread;
    Require(UnpackValues(again.data(), again.size(), &reread));
    Require(SameValues(sources, reread));
    return 0;
}
