// libFuzzer entry: build with -DQUILLMAP_FUZZ=ON and clang, then run
//   quillmap_fuzz_load -max_total_time=600 <corpus copy> fuzz/corpus/load
#include "fuzz/FuzzLoad.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzLoadDiagram(data, size);
    return 0;
}
