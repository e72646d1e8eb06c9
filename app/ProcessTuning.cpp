#include "app/ProcessTuning.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::uint64_t LargestInputFile(int argc, char** argv)
{
    std::uint64_t largest = 0;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--export")) {
            ++i;
            continue;
        }
        struct stat st;
        if (argv[i][0] != '-' && ::stat(argv[i], &st) == 0 && S_ISREG(st.st_mode))
            largest = std::max(largest, std::uint64_t(st.st_size));
    }
    return largest;
}

} // namespace

// Loading a large diagram makes hundreds of thousands of small allocations
// on fresh memory; on 4 KB pages the page faults cost about as much as the
// work itself. So the heap is grown once, before loading, by about what the
// run will need, and that memory is put on huge pages; larger blocks come
// from it too instead of pages of their own. (Starting the process anew with
// the C library told to do this cost as much as loading every shared library
// twice.) Small files are read on ordinary pages: a huge page is cleared
// whole the first time it is touched.
void PrepareHeapFor(int argc, char** argv)
{
    // A caller that set the C library's own huge page setting has chosen.
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (tunables && std::strstr(tunables, "glibc.malloc.hugetlb"))
        return;
    constexpr std::size_t hugePage = std::size_t(2) << 20;
    // A loaded diagram takes about eleven times its file's size; the rest is
    // room for what the run makes of it.
    const std::uint64_t want = std::min<std::uint64_t>(LargestInputFile(argc, argv) * 16, std::uint64_t(1) << 30);
    if (want < 8 * hugePage)
        return;
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
    ::mallopt(M_TOP_PAD, int(want));
    void* const probe = std::malloc(hugePage);
    const auto start = reinterpret_cast<std::uintptr_t>(probe);
    const auto end = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    std::free(probe);
    ::mallopt(M_TOP_PAD, int(hugePage));
    // Only when the block came from the grown heap (the heap cannot always
    // grow in place).
    if (!start || start >= end || end - start < want)
        return;
    const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t from = start & ~(page - 1);
    ::madvise(reinterpret_cast<void*>(from), std::size_t(end - from), MADV_HUGEPAGE);
}
