// The commands of veltactl, one source file each.
#pragma once

int RunCaptureCommand(int argc, char** argv);
int RunInputsCommand(int argc, char** argv);
// veltactl info FILE: the file information record as name=value lines.
int RunInfoCommand(int argc, char** argv);
