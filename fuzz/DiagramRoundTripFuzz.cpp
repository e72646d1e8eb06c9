// libFuzzer entry: load, save, load the saved text, save again; both saves
// must be the same text.
#include "fuzz/FuzzRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzRoundTrip(data, size);
    return 0;
}
