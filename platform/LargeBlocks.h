// Where the process's allocator puts large blocks.
//
// glibc's malloc gives a block of 128 KB or more pages of its own, handed
// back to the system when the block is freed; but freeing such a block
// raises that size to the freed block's, up to 32 MB. After a large text
// has come and gone (the clipboard's bytes, once they are a QString; a
// page's bytes, once they are shown) the document's buffers, which grow by
// doubling, are then carved out of the heap: every growth copies the buffer
// and leaves the old one behind as a hole that the heap keeps. A 20 MB paste
// held 50 MB more at its peak than opening the same page, for nothing.
#pragma once

// Fixes the size from which a block has pages of its own, once, before the
// application starts: blocks of 1 MB or more, and only those, stay apart
// from the heap however large the blocks freed before them.
void KeepLargeBlocksApart();
