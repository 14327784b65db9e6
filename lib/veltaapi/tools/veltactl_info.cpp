// veltactl info FILE: the file information record the board makes of FILE,
// one name=value line per field. Exit status 0 when the board accepts the
// file, else the board's error code (its name on stderr).
#include "veltactl.h"

#include "VeltaApi.h"

#include <cstdio>
#include <sys/stat.h>

int RunInfoCommand(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: veltactl info FILE\n");
        return 64;
    }
    FileInfoRecord info{};
    // Inspection needs no open session; any valid number will do.
    const int rc = DEC_Get_File_Information(VELTA_SESSION_MIN, argv[1], &info);
    if (rc != VELTA_SUCCESS) {
        struct stat st {};
        if (::stat(argv[1], &st) == 0 && !S_ISREG(st.st_mode))
            std::fprintf(stderr, "veltactl: %s is not a regular file\n", argv[1]);
        const char* name = Velta_Error_Name(rc);
        std::fprintf(stderr, "veltactl: %s: %d (%s)\n", argv[1], rc, name ? name : "unknown");
        return rc;
    }
    const struct {
        const char* name;
        long value;
    } fields[] = {
        {"stream_type", info.nStreamType},
        {"tv_standard", info.nTvStandard},
        {"sampling_frequency", info.nAudioSamplingFrequency},
        {"profile_and_level", info.nProfileAndLevel},
        {"width", info.nPictureWidth},
        {"height", info.nPictureHeight},
        {"bit_rate", info.nVideoBitRate},
        {"aspect_ratio", info.nAspectRatio},
        {"audio_layer", info.nAudioLayer},
        {"protection", info.nProtection},
        {"audio_bit_rate", info.nAudioBitRate},
        {"audio_mode", info.nAudioMode},
        {"copyright", info.nCopyright},
        {"original", info.nOriginal},
        {"emphasis", info.nEmphasis},
        {"field_sequence", info.nFieldSequence},
    };
    for (const auto& field : fields)
        std::printf("%s=%ld\n", field.name, field.value);
    return 0;
}
