#include "foundation/uu/UUList.h"

#include "foundation/uu/UUDelete.h"

UUUntypedList::UUUntypedList() : anchor_(ALMake<UUUntypedListNodeAnchor>()) {}

UUUntypedList::~UUUntypedList()
{
    EraseRange(anchor_->next, anchor_);
    delete anchor_;
}

void UUUntypedList::InsertBefore(UUUntypedListNode* node, UUUntypedListNode* position)
{
    node->next = position;
    node->previous = position->previous;
    position->previous->next = node;
    position->previous = node;
    ++anchor_->count;
}

void UUUntypedList::Unlink(UUUntypedListNode* node)
{
    node->previous->next = node->next;
    node->next->previous = node->previous;
    node->next = node;
    node->previous = node;
    --anchor_->count;
}

UUUntypedListNode* UUUntypedList::Erase(UUUntypedListNode* position)
{
    UUUntypedListNode* next = position->next;
    EraseRange(position, next);
    return next;
}

void UUUntypedList::EraseRange(UUUntypedListNode* first, UUUntypedListNode* last)
{
    if (first == last)
        return;
    // Unlink the run as one piece, then destroy its nodes.
    UUUntypedListNode* before = first->previous;
    before->next = last;
    last->previous = before;
    while (first != last) {
        UUUntypedListNode* next = first->next;
        first->next = first;
        first->previous = first;
        --anchor_->count;
        UUDestroyObject(first);
        first = next;
    }
}

void UUUntypedList::SpliceRange(UUUntypedListNode* position, UUUntypedList& other, UUUntypedListNode* first,
                                UUUntypedListNode* last)
{
    if (first == last)
        return;
    if (&other == this && position == last)
        return;
    if (&other != this) {
        int32_t moved = 0;
        if (first == other.anchor_->next && last == other.anchor_) {
            moved = other.anchor_->count;
        } else {
            for (UUUntypedListNode* p = first; p != last; p = p->next)
                ++moved;
        }
        anchor_->count += moved;
        other.anchor_->count -= moved;
    }
    UUUntypedListNode* tail = last->previous;
    // Cut [first, tail] out of its list.
    first->previous->next = last;
    last->previous = first->previous;
    // Link it before position.
    UUUntypedListNode* before = position->previous;
    before->next = first;
    first->previous = before;
    tail->next = position;
    position->previous = tail;
}

void UUUntypedList::SpliceAll(UUUntypedListNode* position, UUUntypedList& other)
{
    if (&other != this)
        SpliceRange(position, other, other.anchor_->next, other.anchor_);
}

void UUUntypedList::SortNodes(UUCompareValues compare, const void* context)
{
    if (anchor_->count < 2)
        return;
    UUUntypedListNode* end = nullptr;
    SortRun(anchor_->next, anchor_->count, compare, context, &end);
}

// Sorts the run of n nodes starting at first; returns the run's new first
// node and sets end to the node after the run.
UUUntypedListNode* UUUntypedList::SortRun(UUUntypedListNode* first, int32_t n, UUCompareValues compare,
                                          const void* context, UUUntypedListNode** end)
{
    if (n < 2) {
        *end = first->next;
        return first;
    }
    UUUntypedListNode* secondStart = nullptr;
    UUUntypedListNode* a = SortRun(first, n / 2, compare, context, &secondStart);
    UUUntypedListNode* e = nullptr;
    UUUntypedListNode* b = SortRun(secondStart, n - n / 2, compare, context, &e);
    UUUntypedListNode* result = a;
    bool placedFirst = false;
    // The unmoved part of the second run always starts at b, so the first
    // run is used up when a reaches b.
    while (a != b && b != e) {
        if (CallOnValues(compare, context, b, a)) {
            UUUntypedListNode* nextB = b->next;
            // Move b just before a.
            b->previous->next = b->next;
            b->next->previous = b->previous;
            b->previous = a->previous;
            b->next = a;
            a->previous->next = b;
            a->previous = b;
            if (!placedFirst)
                result = b;
            placedFirst = true;
            b = nextB;
        } else {
            placedFirst = true;
            a = a->next;
        }
    }
    *end = e;
    return result;
}
