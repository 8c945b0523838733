// The call a pure virtual function's slot makes, each object's own (rovadel_own_pure_virtual in
// Rovadel.cmake). The C++ library's is found by name when a program starts, one relocation for
// every such slot of the object's virtual tables (about 1,600 in a route process); a hidden one of
// the object's own is bound when it is linked. It does what the library's does.

#include <exception>
#include <unistd.h>

extern "C" [[noreturn, gnu::visibility("hidden")]] void __cxa_pure_virtual()
{
    static const char kMessage[] = "pure virtual method called\n";
    if (::write(STDERR_FILENO, kMessage, sizeof kMessage - 1) < 0)
    {
        // Nothing more can be said.
    }
    std::terminate();
}
