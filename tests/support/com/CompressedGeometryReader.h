#pragma once

// Reading a compressed geometry text back, as a client does: the header's flags, the factors and
// each kept vertex as the sums of the deltas up to it divided by the factors. Strict: a text the
// encoder could not have written (a bad token, a factor of 0, an odd number of XY deltas, a section
// missing, extra or of another length) is refused with the reason.
//
//   std::string why;
//   std::optional<DecodedGeometry> decoded = DecodeCompressedGeometry(text, &why);

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rovadel::test
{
struct DecodedVertex
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0; // 0 without Z section
    double m = 0.0; // 0 without M section
};

struct DecodedGeometry
{
    bool hasHeader = false;
    bool zAware = false;
    bool mAware = false;
    std::int64_t xyFactor = 0;
    std::int64_t zFactor = 0;
    std::int64_t mFactor = 0;
    std::vector<DecodedVertex> vertices;
};

// The geometry of text; nullopt with the reason in *why (when given) for a text that is no
// compressed geometry. The empty text is the empty geometry.
std::optional<DecodedGeometry> DecodeCompressedGeometry(std::u16string_view text,
                                                        std::string* why = nullptr);
} // namespace rovadel::test
