// libFuzzer target: a settings file (.reg) as anything may have left it. The
// parse never fails; what it keeps must be written so that reading it back
// gives the same document, undamaged, or the next save would lose settings.
#include "regfile/RegDocument.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const regfile::RegDocument document = regfile::RegDocument::parse(bytes);
    const QByteArray written = document.toBytes();
    const regfile::RegDocument again = regfile::RegDocument::parse(written);
    if (again.isDamaged() || again.toBytes() != written)
        std::abort();
    for (const QString& key : document.keyPaths()) {
        if (!again.hasKey(key))
            std::abort();
        for (const QString& name : document.valueNames(key))
            if (again.value(key, name) != document.value(key, name))
                std::abort();
    }
    return 0;
}
