// veltactl - drives the Velta board from the command line.
#include "veltactl.h"

#include <cstdio>
#include <cstring>

namespace {

// Prints the three command forms to stderr and returns 64, the status main gives for both a
// missing and an unknown command.
int Usage()
{
    std::fprintf(stderr, "usage: veltactl capture --out BASE [options]   record with the board\n"
                         "       veltactl info FILE                      print a file's information record\n"
                         "       veltactl inputs                         list the inputs and their signal\n"
                         "Run \"veltactl capture --help\" for the capture options.\n");
    return 64;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    // Each command gets argv shifted by one, so its argv[0] is the command word and its options
    // start at index 1.
    const char* command = argv[1];
    if (std::strcmp(command, "capture") == 0)
        return RunCaptureCommand(argc - 1, argv + 1);
    if (std::strcmp(command, "inputs") == 0)
        return RunInputsCommand(argc - 1, argv + 1);
    if (std::strcmp(command, "info") == 0)
        return RunInfoCommand(argc - 1, argv + 1);
    return Usage();
}
