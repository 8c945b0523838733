// rovadel: the command-line front of the directions library.

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0)
    {
        std::puts("rovadel 0.1.0");
        return 0;
    }
    std::puts("rovadel 0.1.0");
    return 0;
}
