/*
 * Program entry: hands argc and argv to CStudioApp::Run and returns its exit code.
 */
#include "app/StudioApp.h"

int main(int argc, char** argv) { return CStudioApp::Run(argc, argv); }
