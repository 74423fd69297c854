#include "foundation/uu/UURefCount.h"

#include <mutex>
#include <new>

#include "foundation/al/ALAllocator.h"

namespace {

// A pool block is 256 words: word 0 links the blocks, words 1..255 are cells.
// A free cell's word links to the next free cell.
constexpr int kWordsPerBlock = 256;
union Word {
    Word* link;
    unsigned char cell[sizeof(UUCountCell)];
};
static_assert(sizeof(UUCountCell) <= sizeof(Word*));

std::mutex gPoolLock;
Word* gFreeList = nullptr;
Word* gBlocks = nullptr;
int32_t gInUse = 0;
int32_t gBlockCount = 0;

} // namespace

UUCountCell* UUAllocateCountCell()
{
    std::lock_guard<std::mutex> lock(gPoolLock);
    if (gFreeList == nullptr) {
        auto* block = static_cast<Word*>(ALNew(sizeof(Word) * kWordsPerBlock, ALApplicationAllocator.load(), true));
        block[0].link = gBlocks;
        gBlocks = block;
        ++gBlockCount;
        // Word 1 goes on first, so word 255 is handed out first.
        for (int i = 1; i < kWordsPerBlock; ++i) {
            block[i].link = gFreeList;
            gFreeList = &block[i];
        }
    }
    Word* word = gFreeList;
    gFreeList = word->link;
    ++gInUse;
    return new (word->cell) UUCountCell(0);
}

void UUFreeCountCell(UUCountCell* cell)
{
    std::lock_guard<std::mutex> lock(gPoolLock);
    cell->~UUCountCell();
    Word* word = reinterpret_cast<Word*>(cell);
    word->link = gFreeList;
    gFreeList = word;
    if (--gInUse == 0) {
        while (gBlocks != nullptr) {
            Word* next = gBlocks[0].link;
            ALDelete(gBlocks);
            gBlocks = next;
        }
        gBlockCount = 0;
        gFreeList = nullptr;
    }
}

int32_t UUCountCellPoolBlocks()
{
    std::lock_guard<std::mutex> lock(gPoolLock);
    return gBlockCount;
}

int32_t UUCountCellsInUse()
{
    std::lock_guard<std::mutex> lock(gPoolLock);
    return gInUse;
}
