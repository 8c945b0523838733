// The entry points librovadel.so exports with C linkage.

#define ROVADEL_EXPORT extern "C" __attribute__((visibility("default")))

// Version of the library as "major.minor.patch".
ROVADEL_EXPORT const char* RovadelVersion()
{
    return "0.1.0";
}
