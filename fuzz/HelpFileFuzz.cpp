// libFuzzer entry: build with -DQUILLMAP_FUZZ=ON and clang, then run
//   scripts/fuzz.sh help 600
#include "fuzz/FuzzHelp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzHelpFile(data, size);
    return 0;
}
