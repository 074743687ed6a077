#include "app/Application.h"

int RunEngineEntry(u32 argc, char** argv)
{
    (void)argc;
    (void)argv;
    return 0;
}
