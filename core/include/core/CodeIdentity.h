#pragma once

// What names the code that computes something: a result that this code alone computes from some
// bytes can be kept under it, and is taken again only by a process running the very same code.

#include <initializer_list>
#include <optional>
#include <string>

// The build ids of the loaded objects (the program, shared libraries) that hold these addresses
// of code, each object once, in the order first named, as hex text; none when an address lies in
// no loaded object or in one without a build id, since then nothing tells its code from another's.
std::optional<std::string> CodeIdentityOf(std::initializer_list<const void*> addresses);
