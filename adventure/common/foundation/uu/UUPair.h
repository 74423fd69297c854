#pragma once
// A pair of values.

template <class A, class B>
struct UUPair {
    A first;
    B second;
    bool operator==(const UUPair&) const = default;
};
