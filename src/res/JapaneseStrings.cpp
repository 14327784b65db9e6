// Japanese wording of the texts that have one; every other text shows in
// English on a Japanese system too (StringTable.cpp falls back).

#include "res/ResourceIds.h"

namespace {

struct JapaneseEntry {
    int id;
    const char* text; // UTF-8
};

constexpr JapaneseEntry kJapanese[] = {
    {IDS_FMT_CAPTURED_AUDIO, "%s\n\nキャプチャ %d.%02d秒"},
    {IDS_FMT_CAPTURED_VIDEO, "%s\n\nキャプチャ %d.%02d秒、%d フレーム (%.2f fps)"},
};

} // namespace

const char* JapaneseText(int id)
{
    for (const JapaneseEntry& entry : kJapanese) {
        if (entry.id == id)
            return entry.text;
    }
    return nullptr;
}
