// FFmpeg's warnings are meant for its developers; the board reports what
// matters through its result codes. Errors still reach stderr.
extern "C" {
#include <libavutil/log.h>
}

namespace {

const bool g_quiet = [] {
    if (av_log_get_level() > AV_LOG_ERROR)
        av_log_set_level(AV_LOG_ERROR);
    return true;
}();

} // namespace
