// libFuzzer entry: the bytes are pasted as clipboard text.
#include "fuzz/FuzzClipboard.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzPaste(data, size);
    return 0;
}
