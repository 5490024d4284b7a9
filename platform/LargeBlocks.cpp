#include "platform/LargeBlocks.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

// Below 1 MB, pages of their own would cost more than they keep: every
// batch of a page that comes in would be pages mapped and zeroed afresh.
void KeepLargeBlocksApart()
{
#if defined(M_MMAP_THRESHOLD)
    constexpr int Threshold = 1 << 20;
    mallopt(M_MMAP_THRESHOLD, Threshold);
#endif
}
