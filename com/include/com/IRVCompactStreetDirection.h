#pragma once

// IRVCompactStreetDirection: the read face of one compact direction (RVCompactStreetDirection), as
// the arrays of compact directions hold it. Only its id so far: the arrays need no operation of it.

#include "platform/com/IUnknown.h"

struct IRVCompactStreetDirection : IUnknown
{
    ROVADEL_INTERFACE(IRVCompactStreetDirection, "BA19E651-A488-44C1-9756-AE7205A5BF4E");
};
