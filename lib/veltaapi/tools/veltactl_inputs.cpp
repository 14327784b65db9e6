// veltactl inputs: each input, the source bound to it and whether it has a
// signal now.
#include "veltactl.h"

#include "VeltaApi.h"

#include <cstdio>

int RunInputsCommand(int, char**)
{
    int session = 0;
    int rc = VELTA_ERROR_DEVICE_NOT_FOUND;
    for (int s = VELTA_SESSION_MIN; s <= VELTA_SESSION_MAX && session == 0; ++s) {
        rc = ENC_Initialize(s);
        if (rc == VELTA_SUCCESS)
            session = s;
        else if (rc == VELTA_ERROR_DEVICE_NOT_FOUND)
            break;
    }
    if (session == 0) {
        const char* name = Velta_Error_Name(rc);
        std::fprintf(stderr, "veltactl: ENC_Initialize failed: %d (%s)\n", rc, name ? name : "unknown");
        return rc;
    }
    static const char* const kNames[] = {"composite", "S-video"};
    VideoParameter video{};
    ENC_Get_Video_Parameter(session, &video);
    for (int input = 0; input < 2; ++input) {
        char source[VELTA_MAX_PATH] = {};
        Velta_Get_Input_Binding(input, source, sizeof source);
        // Detection prefers the selected input, so select each in turn.
        video.nInputSource = input;
        ENC_Set_Video_Parameter(session, &video);
        int detected = -1;
        const bool signal = ENC_Detect_Video_Input_Source(session, &detected) == VELTA_SUCCESS && detected == input;
        std::printf("input%d (%s): %s signal=%s\n", input, kNames[input], source, signal ? "yes" : "no");
    }
    ENC_Terminate(session);
    return 0;
}
