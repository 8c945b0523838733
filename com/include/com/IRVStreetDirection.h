#pragma once

// IRVStreetDirection: the read face of one street direction item (RVStreetDirection), as the
// arrays of direction items hold it. Only its id so far: the arrays need no operation of it.

#include "platform/com/IUnknown.h"

struct IRVStreetDirection : IUnknown
{
    ROVADEL_INTERFACE(IRVStreetDirection, "52464C51-DB57-4F83-932C-69A0FC6888DB");
};
