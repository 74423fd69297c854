#pragma once
// Ordered red-black tree. The machinery is untyped (UUUntypedTree), driven by
// a key-of function and a less-than function; UUMap<K, V> adds the values.
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "foundation/al/ALAllocator.h"
#include "foundation/uu/UUPair.h"

struct UUTreeNode {
    int32_t colour; // 0 red, 1 black
    UUTreeNode* left;
    UUTreeNode* right;
    UUTreeNode* parent;
};

inline constexpr int32_t kUUTreeRed = 0;
inline constexpr int32_t kUUTreeBlack = 1;

// In-order successor and predecessor; the header is the end position, and
// the predecessor of the header is the rightmost node.
UUTreeNode* UUTreeNext(UUTreeNode* node);
UUTreeNode* UUTreePrevious(UUTreeNode* node);

class UUUntypedTree {
public:
    using KeyOf = const void* (*)(const void* value);
    using Less = bool (*)(const void* a, const void* b);

    UUUntypedTree(KeyOf keyOf, Less less, std::size_t valueOffset);
    virtual ~UUUntypedTree() = default;
    UUUntypedTree(const UUUntypedTree&) = delete;
    UUUntypedTree& operator=(const UUUntypedTree&) = delete;

    int32_t GetCount() const { return count_; }
    bool IsEmpty() const { return count_ == 0; }
    UUTreeNode* Header() { return &header_; }
    const UUTreeNode* Header() const { return &header_; }
    UUTreeNode* Root() const { return header_.parent; }
    UUTreeNode* Leftmost() const { return header_.left; }
    UUTreeNode* Rightmost() const { return header_.right; }

    const void* ValueOf(const UUTreeNode* node) const
    {
        return reinterpret_cast<const unsigned char*>(node) + valueOffset_;
    }
    void* ValueOf(UUTreeNode* node) { return reinterpret_cast<unsigned char*>(node) + valueOffset_; }
    const void* KeyOfNode(const UUTreeNode* node) const { return keyOf_(ValueOf(node)); }

    UUTreeNode* LowerBound(const void* key) const;
    UUTreeNode* UpperBound(const void* key) const;
    // The node holding key, else the header.
    UUTreeNode* FindNode(const void* key) const;
    int32_t CountRange(UUTreeNode* first, UUTreeNode* last) const;

    // Where a unique insert of key goes: the existing node (and false), or
    // null with the parent and side of the new node.
    UUTreeNode* FindInsertPosition(const void* key, UUTreeNode** parent, bool* insertLeft) const;
    // A node of size bytes with null links.
    UUTreeNode* AllocateNode(std::size_t size);
    // Links node under parent and rebalances.
    void InsertNode(bool hint, UUTreeNode* parent, UUTreeNode* node, bool insertLeft);
    // Unlinks node and rebalances (the node is not freed).
    void EraseNode(UUTreeNode* node);
    // Destroys every node.
    void DestroyAll();

    // Checks the red-black rules and the header links; for tests.
    bool CheckInvariants() const;

protected:
    // Destroys a node's value and frees the node.
    virtual void DestroyNode(UUTreeNode* node) = 0;

private:
    void RotateLeft(UUTreeNode* x);
    void RotateRight(UUTreeNode* x);
    void DestroySubtree(UUTreeNode* node);

    UUTreeNode header_;
    int32_t count_ = 0;
    KeyOf keyOf_;
    Less less_;
    std::size_t valueOffset_;
};

template <class K, class V>
class UUMapIterator {
public:
    using Value = UUPair<K, V>;
    UUMapIterator() = default;
    UUMapIterator(UUTreeNode* node, std::size_t offset) : node_(node), offset_(offset) {}

    Value& operator*() const { return *reinterpret_cast<Value*>(reinterpret_cast<unsigned char*>(node_) + offset_); }
    Value* operator->() const { return &**this; }
    UUMapIterator& operator++() { return Next(); }
    UUMapIterator& operator--() { return Previous(); }
    UUMapIterator& Next()
    {
        node_ = UUTreeNext(node_);
        return *this;
    }
    UUMapIterator& Previous()
    {
        node_ = UUTreePrevious(node_);
        return *this;
    }
    bool operator==(const UUMapIterator& o) const { return node_ == o.node_; }
    UUTreeNode* GetNode() const { return node_; }

private:
    UUTreeNode* node_ = nullptr;
    std::size_t offset_ = 0;
};

template <class K>
struct UUMapLess {
    static bool Less(const void* a, const void* b) { return *static_cast<const K*>(a) < *static_cast<const K*>(b); }
};

// Ordered map from K to V, unique keys.
template <class K, class V, class Compare = UUMapLess<K>>
class UUMap : public UUUntypedTree {
public:
    using Value = UUPair<K, V>;
    using Iterator = UUMapIterator<K, V>;

    UUMap() : UUUntypedTree(&KeyOfValue, &Compare::Less, kValueOffset) {}
    ~UUMap() override { DestroyAll(); }

    Iterator Begin() { return Iterator(Leftmost(), kValueOffset); }
    Iterator End() { return Iterator(Header(), kValueOffset); }
    Iterator begin() { return Begin(); }
    Iterator end() { return End(); }

    Iterator Find(const K& key) { return Iterator(FindNode(&key), kValueOffset); }
    bool Contains(const K& key) const { return FindNode(&key) != Header(); }
    Iterator LowerBound(const K& key) { return Iterator(UUUntypedTree::LowerBound(&key), kValueOffset); }
    Iterator UpperBound(const K& key) { return Iterator(UUUntypedTree::UpperBound(&key), kValueOffset); }
    std::pair<Iterator, Iterator> EqualRange(const K& key) { return {LowerBound(key), UpperBound(key)}; }
    int32_t CountRange(Iterator first, Iterator last) const
    {
        return UUUntypedTree::CountRange(first.GetNode(), last.GetNode());
    }

    // Unique insert: (existing node, false) when the key is held already.
    std::pair<Iterator, bool> Insert(const Value& value) { return Emplace(value.first, value.second); }
    std::pair<Iterator, bool> Insert(Value&& value) { return Emplace(std::move(value.first), std::move(value.second)); }
    template <class KK, class VV>
    std::pair<Iterator, bool> Emplace(KK&& key, VV&& mapped)
    {
        // The tree compares keys through K pointers: a key of another type
        // (an int for a 64-bit key, a text for a string key) is made a K first.
        K made(std::forward<KK>(key));
        UUTreeNode* parent = nullptr;
        bool insertLeft = false;
        if (UUTreeNode* existing = FindInsertPosition(&made, &parent, &insertLeft))
            return {Iterator(existing, kValueOffset), false};
        UUTreeNode* node = AllocateNode(kValueOffset + sizeof(Value));
        new (ValueOf(node)) Value{std::move(made), V(std::forward<VV>(mapped))};
        InsertNode(false, parent, node, insertLeft);
        return {Iterator(node, kValueOffset), true};
    }

    // The mapped value of key, inserting a value-initialised one when absent.
    V& operator[](const K& key)
    {
        UUTreeNode* parent = nullptr;
        bool insertLeft = false;
        UUTreeNode* node = FindInsertPosition(&key, &parent, &insertLeft);
        if (node == nullptr) {
            node = AllocateNode(kValueOffset + sizeof(Value));
            new (ValueOf(node)) Value{key, V()};
            InsertNode(false, parent, node, insertLeft);
        }
        return static_cast<Value*>(ValueOf(node))->second;
    }

    // Erases the node at position and returns its successor.
    Iterator Erase(Iterator position)
    {
        UUTreeNode* node = position.GetNode();
        Iterator next(UUTreeNext(node), kValueOffset);
        EraseNode(node);
        DestroyNode(node);
        return next;
    }
    // Erases key when held; returns whether it was.
    bool EraseKey(const K& key)
    {
        UUTreeNode* node = FindNode(&key);
        if (node == Header())
            return false;
        Erase(Iterator(node, kValueOffset));
        return true;
    }
    void Clear() { DestroyAll(); }

protected:
    void DestroyNode(UUTreeNode* node) override
    {
        static_cast<Value*>(ValueOf(node))->~Value();
        ALDelete(node);
    }

private:
    static constexpr std::size_t kValueOffset =
        (sizeof(UUTreeNode) + alignof(Value) - 1) / alignof(Value) * alignof(Value);
    static const void* KeyOfValue(const void* value) { return &static_cast<const Value*>(value)->first; }
};
