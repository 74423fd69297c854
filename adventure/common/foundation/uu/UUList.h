#pragma once
// Circular doubly linked list with an anchor node that is the end position
// and keeps the count. The machinery is untyped; UUList<T> adds the values.
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

#include "foundation/al/ALAllocator.h"
#include "foundation/uu/UUStream.h"
#include "foundation/uu/UUVector.h"

class UUUntypedListNode : public ALObject {
public:
    UUUntypedListNode() : next_(this), previous_(this) {}
    virtual ~UUUntypedListNode() = default;
    // Run before the node is deleted.
    virtual void Detach() {}
    UUUntypedListNode(const UUUntypedListNode&) = delete;
    UUUntypedListNode& operator=(const UUUntypedListNode&) = delete;

    UUUntypedListNode* next_;
    UUUntypedListNode* previous_;
};

class UUUntypedListNodeAnchor : public UUUntypedListNode {
public:
    int32_t count_ = 0;
};

// Compares two values: true when a orders strictly before b.
using UUCompareValues = bool (*)(const void* context, const void* a, const void* b);

class UUUntypedList {
public:
    UUUntypedList();
    virtual ~UUUntypedList();
    UUUntypedList(const UUUntypedList&) = delete;
    UUUntypedList& operator=(const UUUntypedList&) = delete;

    // Calls compare on the values of nodes a and b.
    virtual bool CallOnValues(UUCompareValues compare, const void* context, UUUntypedListNode* a,
                              UUUntypedListNode* b) const = 0;

    int32_t GetCount() const { return anchor_->count_; }
    bool IsEmpty() const { return anchor_->count_ == 0; }
    UUUntypedListNode* BeginNode() const { return anchor_->next_; }
    UUUntypedListNode* EndNode() const { return anchor_; }

    // Links a ready-made node before position.
    void InsertBefore(UUUntypedListNode* node, UUUntypedListNode* position);
    // Erases one node and returns the next position.
    UUUntypedListNode* Erase(UUUntypedListNode* position);
    // Unlinks [first, last) and destroys each node (detach, then delete).
    void EraseRange(UUUntypedListNode* first, UUUntypedListNode* last);
    // Unlinks one node without destroying it.
    void Unlink(UUUntypedListNode* node);
    // Moves [first, last) of other before position. Within one list, a
    // position inside the run (its first node among them) is refused and
    // nothing changes.
    void SpliceRange(UUUntypedListNode* position, UUUntypedList& other, UUUntypedListNode* first,
                     UUUntypedListNode* last);
    void SpliceAll(UUUntypedListNode* position, UUUntypedList& other);
    // Stable merge sort by relinking.
    void SortNodes(UUCompareValues compare, const void* context);

private:
    UUUntypedListNode* SortRun(UUUntypedListNode* first, int32_t n, UUCompareValues compare, const void* context,
                               UUUntypedListNode** end);

    UUUntypedListNodeAnchor* anchor_;
};

template <class T>
class UUListNode : public UUUntypedListNode {
public:
    template <class... Args>
    explicit UUListNode(Args&&... args) : value(std::forward<Args>(args)...)
    {
    }
    T value;
};

template <class T>
class UUListIterator {
public:
    UUListIterator() = default;
    explicit UUListIterator(UUUntypedListNode* node) : node_(node) {}

    T& operator*() const { return static_cast<UUListNode<T>*>(node_)->value; }
    T* operator->() const { return &static_cast<UUListNode<T>*>(node_)->value; }
    UUListIterator& operator++()
    {
        node_ = node_->next_;
        return *this;
    }
    UUListIterator operator++(int)
    {
        UUListIterator old = *this;
        node_ = node_->next_;
        return old;
    }
    UUListIterator& operator--()
    {
        node_ = node_->previous_;
        return *this;
    }
    bool operator==(const UUListIterator&) const = default;
    UUUntypedListNode* GetNode() const { return node_; }

private:
    UUUntypedListNode* node_ = nullptr;
};

template <class T>
class UUList : public UUUntypedList {
public:
    using Iterator = UUListIterator<T>;

    UUList() = default;
    ~UUList() override = default;

    bool CallOnValues(UUCompareValues compare, const void* context, UUUntypedListNode* a,
                      UUUntypedListNode* b) const override
    {
        return compare(context, &static_cast<UUListNode<T>*>(a)->value, &static_cast<UUListNode<T>*>(b)->value);
    }

    Iterator Begin() const { return Iterator(BeginNode()); }
    Iterator End() const { return Iterator(EndNode()); }
    Iterator begin() const { return Begin(); }
    Iterator end() const { return End(); }
    T& Front() const { return *Begin(); }
    T& Back() const { return *Iterator(EndNode()->previous_); }

    // Inserts a value before position and returns its position. Owned values
    // are taken over from the caller.
    template <class V>
    Iterator Insert(Iterator position, V&& value)
    {
        auto* node = ALMake<UUListNode<T>>(std::forward<V>(value));
        InsertBefore(node, position.GetNode());
        return Iterator(node);
    }
    template <class V>
    Iterator PushBack(V&& value)
    {
        return Insert(End(), std::forward<V>(value));
    }
    template <class V>
    Iterator PushFront(V&& value)
    {
        return Insert(Begin(), std::forward<V>(value));
    }

    Iterator Erase(Iterator position) { return Iterator(UUUntypedList::Erase(position.GetNode())); }
    void Erase(Iterator first, Iterator last) { EraseRange(first.GetNode(), last.GetNode()); }
    void Clear() { EraseRange(BeginNode(), EndNode()); }
    void PopFront() { Erase(Begin()); }

    void Splice(Iterator position, UUList& other, Iterator first, Iterator last)
    {
        SpliceRange(position.GetNode(), other, first.GetNode(), last.GetNode());
    }
    void Splice(Iterator position, UUList& other) { SpliceAll(position.GetNode(), other); }

    // The first position in [first, last) whose value equals value, else last.
    template <class V>
    Iterator Find(Iterator first, Iterator last, const V& value) const
    {
        for (; first != last; ++first)
            if (*first == value)
                return first;
        return last;
    }
    // The whole-list form returns End() when not found.
    template <class V>
    Iterator Find(const V& value) const
    {
        return Find(Begin(), End(), value);
    }
    template <class V>
    bool Contains(const V& value) const
    {
        return Find(value) != End();
    }

    // Applies an operation (a function, or a member function of the element
    // or of the pointed-to object) to each value of [first, last).
    template <class Op>
    void ForEach(Iterator first, Iterator last, Op&& op) const
    {
        for (; first != last; ++first)
            std::invoke(op, *first);
    }
    template <class Op>
    void ForEach(Op&& op) const
    {
        ForEach(Begin(), End(), std::forward<Op>(op));
    }

    // Byte lists in stored data: a 32-bit count, then one byte per node.
    bool WriteTo(UUWriter& writer) const
        requires(sizeof(T) == 1 && std::is_trivially_copyable_v<T>)
    {
        UUVector<T> bytes;
        bytes.Reserve(GetCount());
        for (const T& value : *this)
            bytes.PushBack(value);
        return bytes.WriteTo(writer);
    }
    // Appends the stored bytes; a bad count or a failed read appends nothing.
    bool ReadFrom(UUReader& reader)
        requires(sizeof(T) == 1 && std::is_trivially_copyable_v<T>)
    {
        UUVector<T> bytes;
        if (!bytes.ReadFrom(reader))
            return false;
        for (const T& value : bytes)
            PushBack(value);
        return true;
    }

    // Stable sort: only a strictly smaller later value moves before an
    // earlier one. less(a, b) is true when a orders before b.
    template <class Less>
    void Sort(Less less)
    {
        SortNodes(
            [](const void* context, const void* a, const void* b) {
                return (*static_cast<const Less*>(context))(*static_cast<const T*>(a), *static_cast<const T*>(b));
            },
            &less);
    }
};
