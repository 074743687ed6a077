/*
 * Passes the command line on; RunEngineEntry's result becomes the exit code.
 */
#include "app/Application.h"

int main(int argc, char** argv)
{
    return RunEngineEntry(static_cast<u32>(argc), argv);
}
