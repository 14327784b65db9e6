// libFuzzer target: clip lists from editing tools. The first byte picks the
// form (bit 0: a clip log, whatever its separator, else an edit decision
// list) and the batch's rate (bit 7: 25, else 30); the rest is the file, read
// as UTF-8 like the loader does.
#include "batch/CsvFormat.h"
#include "batch/EdlFormat.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool bLog = (data[0] & 1) != 0;
    const int nFps = (data[0] & 0x80) ? 25 : 30;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const ClipListImport imported = bLog ? ReadCsv(text, nFps) : ReadEdl(text, nFps);
    int nLastLine = 0;
    for (const ImportedClip& clip : imported.clips) {
        if (clip.nIn < 0 || clip.nOut < clip.nIn || clip.nLine < 1 || clip.nLine < nLastLine)
            std::abort();
        nLastLine = clip.nLine;
    }
    for (const ImportIssue& issue : imported.skipped)
        if (issue.nLine < 1 || issue.strReason.isEmpty())
            std::abort();
    return 0;
}
