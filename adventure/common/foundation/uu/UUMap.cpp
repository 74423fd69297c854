/*
 * Balanced search tree over raw nodes: links, order and recolouring are handled here, while keys
 * are reached only through the two function pointers given at construction. The embedded header
 * node ties it together: its parent is the root, its left and right are the smallest and largest
 * nodes, and it serves as the end position. An insert runs FindInsertPosition, then AllocateNode,
 * then InsertNode, with no change to the tree in between, because parent and side describe the
 * tree as searched. EraseNode only unlinks; destroying a node goes through the virtual
 * DestroyNode.
 */
#include "foundation/uu/UUMap.h"

namespace {

bool IsHeader(const UUTreeNode* node)
{
    // Only the header is red with a parent whose parent is itself (the root's
    // parent is the header); an empty tree's header has no parent.
    return node->colour == kUUTreeRed && (node->parent == nullptr || node->parent->parent == node);
}

UUTreeNode* Minimum(UUTreeNode* node)
{
    while (node->left != nullptr)
        node = node->left;
    return node;
}

UUTreeNode* Maximum(UUTreeNode* node)
{
    while (node->right != nullptr)
        node = node->right;
    return node;
}

// A missing child counts as black, so the fix-ups can test uncles and nephews without null checks.
int32_t ColourOf(const UUTreeNode* node)
{
    return node == nullptr ? kUUTreeBlack : node->colour;
}

} // namespace

// Must not be given the header, whose right link is the largest node and not a subtree.
UUTreeNode* UUTreeNext(UUTreeNode* node)
{
    if (node->right != nullptr)
        return Minimum(node->right);
    UUTreeNode* parent = node->parent;
    // Climbs while coming up from a right child; the first ancestor reached from its left side is
    // the successor. If the root is itself the largest node, header.right equals the root, so the
    // climb goes one step too far: node becomes the header and parent the root. The test after the
    // loop catches this and keeps the header.
    while (node == parent->right) {
        node = parent;
        parent = parent->parent;
    }
    // Stepping past the rightmost node climbs to the header.
    if (node->right != parent)
        node = parent;
    return node;
}

UUTreeNode* UUTreePrevious(UUTreeNode* node)
{
    // Must come first: the header's left link is the smallest node, so the code below would take
    // it for a subtree.
    if (IsHeader(node))
        return node->right;
    if (node->left != nullptr)
        return Maximum(node->left);
    UUTreeNode* parent = node->parent;
    while (node == parent->left) {
        node = parent;
        parent = parent->parent;
    }
    return parent;
}

// An empty tree has a null root and a header whose left and right point at itself. Since the
// header's address is stored in the links, the object must stay where it was built.
UUUntypedTree::UUUntypedTree(KeyOf keyOf, Less less, std::size_t valueOffset)
    : header_{kUUTreeRed, &header_, &header_, nullptr}, keyOf_(keyOf), less_(less), valueOffset_(valueOffset)
{
}

// Remembers the last node whose key is not less than key, and the header if there is none. With
// keys 10, 20, 30, a search for 15 gives 20 and a search for 31 gives the header.
UUTreeNode* UUUntypedTree::LowerBound(const void* key) const
{
    const UUTreeNode* result = &header_;
    const UUTreeNode* x = header_.parent;
    while (x != nullptr) {
        if (less_(KeyOfNode(x), key)) {
            x = x->right;
        } else {
            result = x;
            x = x->left;
        }
    }
    return const_cast<UUTreeNode*>(result);
}

// Like LowerBound, but an equal key sends the search right: with 10, 20, 30, a search for 20 gives
// 30.
UUTreeNode* UUUntypedTree::UpperBound(const void* key) const
{
    const UUTreeNode* result = &header_;
    const UUTreeNode* x = header_.parent;
    while (x != nullptr) {
        if (less_(key, KeyOfNode(x))) {
            result = x;
            x = x->left;
        } else {
            x = x->right;
        }
    }
    return const_cast<UUTreeNode*>(result);
}

UUTreeNode* UUUntypedTree::FindNode(const void* key) const
{
    UUTreeNode* node = LowerBound(key);
    // LowerBound guarantees the node's key is not less than key; if key is not less than it
    // either, the two are equal.
    if (node == &header_ || less_(key, KeyOfNode(node)))
        return const_cast<UUTreeNode*>(&header_);
    return node;
}

// Walks node by node, so the cost grows with the range. last must be reachable from first by
// stepping forward.
int32_t UUUntypedTree::CountRange(UUTreeNode* first, UUTreeNode* last) const
{
    int32_t n = 0;
    for (; first != last; first = UUTreeNext(first))
        ++n;
    return n;
}

// Equal keys go right on the way down, so an existing equal key is either the last node visited or
// its predecessor. With root 20 and children 10 and 30, key 20 goes right to 30 and then left; the
// predecessor of 30 is 20, which is returned. Key 25 takes the same path, but 20 is less than 25,
// so the result is null with parent 30 and side left.
UUTreeNode* UUUntypedTree::FindInsertPosition(const void* key, UUTreeNode** parent, bool* insertLeft) const
{
    UUTreeNode* y = const_cast<UUTreeNode*>(&header_);
    UUTreeNode* x = header_.parent;
    bool wentLeft = true;
    while (x != nullptr) {
        y = x;
        wentLeft = less_(key, KeyOfNode(x));
        x = wentLeft ? x->left : x->right;
    }
    *parent = y;
    *insertLeft = wentLeft;
    UUTreeNode* j = y;
    if (wentLeft) {
        // The leftmost node has no predecessor to compare with, so this case has to return before
        // UUTreePrevious.
        if (j == header_.left)
            return nullptr; // smaller than every key (or the tree is empty)
        j = UUTreePrevious(j);
    }
    if (less_(KeyOfNode(j), key))
        return nullptr;
    return j;
}

// The bytes after the links are left unconstructed; the caller builds the value there before
// linking the node.
UUTreeNode* UUUntypedTree::AllocateNode(std::size_t size)
{
    auto* node = static_cast<UUTreeNode*>(ALNew(size, ALApplicationAllocator.load(), true));
    node->colour = kUUTreeRed;
    node->left = nullptr;
    node->right = nullptr;
    node->parent = nullptr;
    return node;
}

// Lifts x's right child, which must not be null, above x; the in-order sequence is unchanged, so
// the header's extremes stay valid.
void UUUntypedTree::RotateLeft(UUTreeNode* x)
{
    UUTreeNode* y = x->right;
    x->right = y->left;
    if (y->left != nullptr)
        y->left->parent = x;
    y->parent = x->parent;
    // The root is tested first because the header's left and right are extremes, not child links.
    if (x == header_.parent)
        header_.parent = y;
    else if (x == x->parent->left)
        x->parent->left = y;
    else
        x->parent->right = y;
    y->left = x;
    x->parent = y;
}

void UUUntypedTree::RotateRight(UUTreeNode* x)
{
    UUTreeNode* y = x->left;
    x->left = y->right;
    if (y->right != nullptr)
        y->right->parent = x;
    y->parent = x->parent;
    if (x == header_.parent)
        header_.parent = y;
    else if (x == x->parent->right)
        x->parent->right = y;
    else
        x->parent->left = y;
    y->right = x;
    x->parent = y;
}

// Compares no keys, so a wrong parent or side breaks the order silently. A true hint forces the
// left side.
void UUUntypedTree::InsertNode(bool hint, UUTreeNode* parent, UUTreeNode* node, bool insertLeft)
{
    node->colour = kUUTreeRed;
    node->left = nullptr;
    node->right = nullptr;
    node->parent = parent;
    if (parent == &header_) {
        header_.parent = node;
        header_.left = node;
        header_.right = node;
    } else if (hint || insertLeft) {
        parent->left = node;
        if (parent == header_.left)
            header_.left = node;
    } else {
        parent->right = node;
        if (parent == header_.right)
            header_.right = node;
    }
    ++count_;

    // Insertion fix-up: while the parent is red, recolour or rotate.
    UUTreeNode* z = node;
    // The root test is needed because the header above it is red as well. A red parent is never
    // the root here, so the grandparent is a real node.
    while (z != header_.parent && z->parent->colour == kUUTreeRed) {
        UUTreeNode* p = z->parent;
        UUTreeNode* g = p->parent;
        if (p == g->left) {
            UUTreeNode* uncle = g->right;
            if (ColourOf(uncle) == kUUTreeRed) {
                // Moving the grandparent's black down to both children keeps the black counts, but
                // may leave two reds in a row higher up.
                p->colour = kUUTreeBlack;
                uncle->colour = kUUTreeBlack;
                g->colour = kUUTreeRed;
                z = g;
            } else {
                // An inner grandchild is first turned into an outer one, so that the single
                // rotation below can finish.
                if (z == p->right) {
                    z = p;
                    RotateLeft(z);
                    p = z->parent;
                }
                p->colour = kUUTreeBlack;
                g->colour = kUUTreeRed;
                RotateRight(g);
            }
        } else {
            UUTreeNode* uncle = g->left;
            if (ColourOf(uncle) == kUUTreeRed) {
                p->colour = kUUTreeBlack;
                uncle->colour = kUUTreeBlack;
                g->colour = kUUTreeRed;
                z = g;
            } else {
                if (z == p->left) {
                    z = p;
                    RotateRight(z);
                    p = z->parent;
                }
                // Inserting 10, 20, 30 ends here: 20 turns black, 10 turns red, and the left
                // rotation makes 20 the root.
                p->colour = kUUTreeBlack;
                g->colour = kUUTreeRed;
                RotateLeft(g);
            }
        }
    }
    header_.parent->colour = kUUTreeBlack;
}

void UUUntypedTree::EraseNode(UUTreeNode* z)
{
    // Update the header's extremes first.
    if (header_.left == z)
        header_.left = z->right != nullptr ? Minimum(z->right) : z->parent;
    // The largest node has no right child, so its successor in this role is the maximum of its
    // left subtree or else its parent. For a sole node that parent is the header, which is the
    // empty state.
    if (header_.right == z)
        header_.right = z->left != nullptr ? Maximum(z->left) : z->parent;

    UUTreeNode* x = nullptr;       // the node that moves into the removed place
    UUTreeNode* xParent = nullptr; // its parent (x may be null)
    int32_t removedColour = z->colour;

    // Changes only the link from above and v's parent; u keeps its links, which are still read
    // afterwards.
    auto transplant = [this](UUTreeNode* u, UUTreeNode* v) {
        if (u == header_.parent)
            header_.parent = v;
        else if (u == u->parent->left)
            u->parent->left = v;
        else
            u->parent->right = v;
        if (v != nullptr)
            v->parent = u->parent;
    };

    if (z->left == nullptr) {
        x = z->right;
        xParent = z->parent;
        transplant(z, z->right);
    } else if (z->right == nullptr) {
        x = z->left;
        xParent = z->parent;
        transplant(z, z->left);
    } else {
        // Splice out the successor and put it in z's place.
        UUTreeNode* y = Minimum(z->right);
        // The successor takes over z's colour, so the colour lost to the tree is the successor's
        // old one, at its old place.
        removedColour = y->colour;
        x = y->right;
        if (y->parent == z) {
            // The successor is z's own right child and moves up with its right subtree, so x stays
            // below y.
            xParent = y;
        } else {
            xParent = y->parent;
            transplant(y, y->right);
            y->right = z->right;
            y->right->parent = y;
        }
        transplant(z, y);
        y->left = z->left;
        y->left->parent = y;
        y->colour = z->colour;
    }
    if (header_.parent == nullptr) {
        header_.left = &header_;
        header_.right = &header_;
    } else {
        header_.parent->parent = &header_;
    }
    --count_;

    if (removedColour != kUUTreeBlack)
        return;
    // Double-black fix-up.
    while (x != header_.parent && ColourOf(x) == kUUTreeBlack) {
        // x may be null, yet the side is clear: a black node was lost here, so the sibling subtree
        // holds a black node and cannot be null.
        if (x == xParent->left) {
            UUTreeNode* w = xParent->right;
            // A red sibling is rotated up so that the cases below always meet a black one.
            if (ColourOf(w) == kUUTreeRed) {
                w->colour = kUUTreeBlack;
                xParent->colour = kUUTreeRed;
                RotateLeft(xParent);
                w = xParent->right;
            }
            if (ColourOf(w->left) == kUUTreeBlack && ColourOf(w->right) == kUUTreeBlack) {
                // Takes one black from the sibling's side too, which passes the shortage up to the
                // parent. A red parent ends the loop and is blackened at the end.
                w->colour = kUUTreeRed;
                x = xParent;
                xParent = xParent->parent;
            } else {
                // Here only the near nephew is red; the rotation moves the red to the far side,
                // where the final rotation needs it.
                if (ColourOf(w->right) == kUUTreeBlack) {
                    w->left->colour = kUUTreeBlack;
                    w->colour = kUUTreeRed;
                    RotateRight(w);
                    w = xParent->right;
                }
                w->colour = xParent->colour;
                xParent->colour = kUUTreeBlack;
                if (w->right != nullptr)
                    w->right->colour = kUUTreeBlack;
                RotateLeft(xParent);
                x = header_.parent;
                break;
            }
        } else {
            UUTreeNode* w = xParent->left;
            if (ColourOf(w) == kUUTreeRed) {
                w->colour = kUUTreeBlack;
                xParent->colour = kUUTreeRed;
                RotateRight(xParent);
                w = xParent->left;
            }
            if (ColourOf(w->right) == kUUTreeBlack && ColourOf(w->left) == kUUTreeBlack) {
                w->colour = kUUTreeRed;
                x = xParent;
                xParent = xParent->parent;
            } else {
                if (ColourOf(w->left) == kUUTreeBlack) {
                    w->right->colour = kUUTreeBlack;
                    w->colour = kUUTreeRed;
                    RotateLeft(w);
                    w = xParent->left;
                }
                w->colour = xParent->colour;
                xParent->colour = kUUTreeBlack;
                if (w->left != nullptr)
                    w->left->colour = kUUTreeBlack;
                RotateRight(xParent);
                x = header_.parent;
                break;
            }
        }
    }
    if (x != nullptr)
        x->colour = kUUTreeBlack;
}

void UUUntypedTree::DestroySubtree(UUTreeNode* node)
{
    while (node != nullptr) {
        DestroySubtree(node->right);
        // Read before the node is destroyed. Only right subtrees recurse, so the stack depth stays
        // within the tree's height.
        UUTreeNode* left = node->left;
        DestroyNode(node);
        node = left;
    }
}

// The derived destructor has to call this, since DestroyNode is pure virtual and can no longer be
// reached from the base destructor.
void UUUntypedTree::DestroyAll()
{
    UUTreeNode* root = header_.parent;
    // The header is reset first, so the tree already reads as empty while values are being
    // destroyed.
    header_.parent = nullptr;
    header_.left = &header_;
    header_.right = &header_;
    count_ = 0;
    DestroySubtree(root);
}

namespace {
// Black height of a subtree, or -1 when a rule is broken below it.
int BlackHeight(const UUTreeNode* node, const UUTreeNode* parent, const UUUntypedTree& tree)
{
    if (node == nullptr)
        return 1;
    if (node->parent != parent)
        return -1;
    if (node->colour == kUUTreeRed && (ColourOf(node->left) == kUUTreeRed || ColourOf(node->right) == kUUTreeRed))
        return -1;
    (void)tree;
    int left = BlackHeight(node->left, node, tree);
    int right = BlackHeight(node->right, node, tree);
    if (left < 0 || right < 0 || left != right)
        return -1;
    // A null link counts 1, so a red leaf gives 1 and a black leaf gives 2.
    return left + (node->colour == kUUTreeBlack ? 1 : 0);
}
} // namespace

bool UUUntypedTree::CheckInvariants() const
{
    const UUTreeNode* root = header_.parent;
    if (root == nullptr)
        return count_ == 0 && header_.left == &header_ && header_.right == &header_;
    if (root->colour != kUUTreeBlack || root->parent != &header_)
        return false;
    if (BlackHeight(root->left, root, *this) < 0 || BlackHeight(root->right, root, *this) < 0 ||
        BlackHeight(root->left, root, *this) != BlackHeight(root->right, root, *this))
        return false;
    if (header_.left != Minimum(const_cast<UUTreeNode*>(root)) ||
        header_.right != Maximum(const_cast<UUTreeNode*>(root)))
        return false;
    // In-order keys strictly increase and the count matches.
    int32_t n = 0;
    const UUTreeNode* previous = nullptr;
    // Stepping relies on the parent links and extremes checked above. Equal neighbours fail too,
    // because keys must be unique.
    for (UUTreeNode* p = header_.left; p != &header_; p = UUTreeNext(p)) {
        if (previous != nullptr && !less_(KeyOfNode(previous), KeyOfNode(p)))
            return false;
        previous = p;
        ++n;
    }
    return n == count_;
}
