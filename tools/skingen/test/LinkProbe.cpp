// A static library standing in for ostrel_core: it links ostrel_resources
// the way the application does, so the test below sees the resources only
// if they survive being linked through an archive.
#include "LinkProbe.h"

int LinkProbeAnswer() { return 42; }
