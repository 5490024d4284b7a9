// The allocator as the program sets it up: a large block freed, the blocks
// of a megabyte or more allocated after it still get pages of their own and
// go back to the system when freed, rather than staying in the heap as holes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

#include "platform/LargeBlocks.h"

namespace {

#if defined(M_MMAP_THRESHOLD)
// Allocated, written to (a block never written may be left out), freed.
void UseAndFree(size_t Size)
{
    void* volatile Block = std::malloc(Size);
    ASSERT_NE(Block, nullptr);
    std::memset(Block, 1, Size);
    std::free(Block);
}

size_t MappedBytes()
{
    return mallinfo2().hblkhd;
}
#endif

} // namespace

// The sizes that a document's buffers pass through as a 20 MB page comes in,
// after the clipboard's 20 MB text was freed.
TEST(LargeBlocksTest, BlocksOfAMegabyteOrMoreStayApartAfterALargerBlockIsFreed)
{
#if !defined(M_MMAP_THRESHOLD)
    GTEST_SKIP() << "not glibc's allocator";
#else
    KeepLargeBlocksApart();
    UseAndFree(20 << 20);
    for (const size_t Size : {size_t(1) << 20, size_t(3) << 20, size_t(8) << 20, size_t(19) << 20}) {
        const size_t Before = MappedBytes();
        void* volatile Block = std::malloc(Size);
        ASSERT_NE(Block, nullptr);
        EXPECT_GE(MappedBytes(), Before + Size) << Size << " bytes came from the heap";
        std::free(Block);
        EXPECT_EQ(MappedBytes(), Before) << Size << " bytes were not given back";
    }
#endif
}
