#include "foundation/uu/UUList.h"

#include "foundation/uu/UUDelete.h"

UUUntypedList::UUUntypedList() : anchor_(ALMake<UUUntypedListNodeAnchor>()) {}

UUUntypedList::~UUUntypedList()
{
    EraseRange(anchor_->next_, anchor_);
    delete anchor_;
}

void UUUntypedList::InsertBefore(UUUntypedListNode* node, UUUntypedListNode* position)
{
    node->next_ = position;
    node->previous_ = position->previous_;
    position->previous_->next_ = node;
    position->previous_ = node;
    ++anchor_->count_;
}

void UUUntypedList::Unlink(UUUntypedListNode* node)
{
    node->previous_->next_ = node->next_;
    node->next_->previous_ = node->previous_;
    node->next_ = node;
    node->previous_ = node;
    --anchor_->count_;
}

UUUntypedListNode* UUUntypedList::Erase(UUUntypedListNode* position)
{
    UUUntypedListNode* next = position->next_;
    EraseRange(position, next);
    return next;
}

void UUUntypedList::EraseRange(UUUntypedListNode* first, UUUntypedListNode* last)
{
    if (first == last)
        return;
    // Unlink the run as one piece, then destroy its nodes.
    UUUntypedListNode* before = first->previous_;
    before->next_ = last;
    last->previous_ = before;
    while (first != last) {
        UUUntypedListNode* next = first->next_;
        first->next_ = first;
        first->previous_ = first;
        --anchor_->count_;
        UUDestroyObject(first);
        first = next;
    }
}

void UUUntypedList::SpliceRange(UUUntypedListNode* position, UUUntypedList& other, UUUntypedListNode* first,
                                UUUntypedListNode* last)
{
    if (first == last)
        return;
    if (&other == this) {
        if (position == last)
            return;
        // A run moved to a place inside itself (its own first node among
        // them) would link the run to itself: refused.
        for (UUUntypedListNode* p = first; p != last; p = p->next_) {
            if (p == position)
                return;
        }
    } else {
        int32_t moved = 0;
        if (first == other.anchor_->next_ && last == other.anchor_) {
            moved = other.anchor_->count_;
        } else {
            for (UUUntypedListNode* p = first; p != last; p = p->next_)
                ++moved;
        }
        anchor_->count_ += moved;
        other.anchor_->count_ -= moved;
    }
    UUUntypedListNode* tail = last->previous_;
    // Cut [first, tail] out of its list.
    first->previous_->next_ = last;
    last->previous_ = first->previous_;
    // Link it before position.
    UUUntypedListNode* before = position->previous_;
    before->next_ = first;
    first->previous_ = before;
    tail->next_ = position;
    position->previous_ = tail;
}

void UUUntypedList::SpliceAll(UUUntypedListNode* position, UUUntypedList& other)
{
    if (&other != this)
        SpliceRange(position, other, other.anchor_->next_, other.anchor_);
}

void UUUntypedList::SortNodes(UUCompareValues compare, const void* context)
{
    if (anchor_->count_ < 2)
        return;
    UUUntypedListNode* end = nullptr;
    SortRun(anchor_->next_, anchor_->count_, compare, context, &end);
}

// Sorts the run of n nodes starting at first; returns the run's new first
// node and sets end to the node after the run.
UUUntypedListNode* UUUntypedList::SortRun(UUUntypedListNode* first, int32_t n, UUCompareValues compare,
                                          const void* context, UUUntypedListNode** end)
{
    if (n < 2) {
        *end = first->next_;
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
            UUUntypedListNode* nextB = b->next_;
            // Move b just before a.
            b->previous_->next_ = b->next_;
            b->next_->previous_ = b->previous_;
            b->previous_ = a->previous_;
            b->next_ = a;
            a->previous_->next_ = b;
            a->previous_ = b;
            if (!placedFirst)
                result = b;
            placedFirst = true;
            b = nextB;
        } else {
            placedFirst = true;
            a = a->next_;
        }
    }
    *end = e;
    return result;
}
