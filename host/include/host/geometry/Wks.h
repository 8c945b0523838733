#pragma once

// Plain coordinate records of the host's geometry library, used by the bulk vertex access.

#include <cmath>
#include <cstdint>
#include <limits>

namespace rovadel::host
{
struct WKSPoint
{
    double X;
    double Y;
};

struct WKSPointZ
{
    double X;
    double Y;
    double Z;
};

// A box in 3D. Empty when XMin is NaN; without a valid Z range when ZMin is NaN.
struct WKSEnvelopeZ
{
    double XMin;
    double YMin;
    double ZMin;
    double XMax;
    double YMax;
    double ZMax;

    bool IsEmpty() const { return std::isnan(XMin); }
    bool ValidZ() const { return !std::isnan(ZMin); }
    // ZMin becomes the quiet NaN with bit pattern 0x7FF8000000000001; ZMax stays.
    void SetInvalidZ();
    // The corner opposite corner c (0 to 7) of the box.
    static std::int32_t OppositeCorner(std::int32_t c)
    {
        return c < 4 ? ((c - 2) & 3) + 4 : (c - 2) & 3;
    }
    // Sets the box spanned by two corners, in any order.
    void PutCoords(double x1, double y1, double z1, double x2, double y2, double z2);
    void PutCoords(const WKSPointZ& a, const WKSPointZ& b)
    {
        PutCoords(a.X, a.Y, a.Z, b.X, b.Y, b.Z);
    }
};
} // namespace rovadel::host
