#pragma once

// The class moved to the public headers, where the directions output reaches it.
#include "language/CLngTextIm.h"
