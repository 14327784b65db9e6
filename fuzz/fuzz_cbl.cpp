// libFuzzer target: a batch list file (.cbl) as the Batch Capture dialog and
// the headless batch load it: UTF-8 text split into rows, then In and Out
// read as time codes at either rate.
#include "batch/BatchList.h"
#include "batch/CblFormat.h"
#include "batch/Timecode.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const CblRow& row : ReadCbl(text)) {
        if (row.strIn.isEmpty() || row.strOut.isEmpty() || row.strDuration.isEmpty() || row.strClipPath.isEmpty())
            std::abort();
        if (row.strIn.size() >= CBatchList::kLinePiece || row.strClipPath.contains(u'\n'))
            std::abort();
        for (const int nFps : {25, 30}) {
            const int32_t nIn = CTimecode::Parse(row.strIn, nFps);
            const int32_t nOut = CTimecode::Parse(row.strOut, nFps);
            if (nIn < 0 || nOut < 0)
                std::abort();
            // What the list shows must read back as the same frame.
            if (CTimecode::Parse(CTimecode::Format(nIn, nFps), nFps) != nIn)
                std::abort();
        }
    }
    return 0;
}
