// pro::List<T>: the game's growable array of plain values.
//
// Three fields: `items` (one allocated array of `capacity` elements), `capacity` and
// `count` (the first `count` elements are in use). It grows in steps of eight and never
// shrinks; spare elements after any growth are zero (default-constructed). A list owns its
// storage, never the objects its pointers point to.
//
// A list of lists (the level's conveyer paths) takes over an inner list's storage when
// that list is added by move: `paths.add(std::move(path)); path.realloc();` hands the
// points over without copying and gives `path` fresh storage for the next one. Copying a
// list copies its elements (a deep copy for a list of lists).
#pragma once

#include <cassert>
#include <functional>
#include <utility>

namespace pro {

template <typename T>
class List {
public:
    static constexpr int kGrowStep = 8;

    T* items = nullptr;
    int capacity = 0;
    int count = 0;

    // Storage of `initialCapacity` zeroed elements (8 when it is 0 or less).
    explicit List(int initialCapacity = kGrowStep)
        : items(new T[initialCapacity > 0 ? initialCapacity : kGrowStep]()),
          capacity(initialCapacity > 0 ? initialCapacity : kGrowStep) {}

    ~List() { delete[] items; }

    // Same capacity, same elements, storage of its own.
    List(const List& other) : items(new T[other.capacity]()), capacity(other.capacity) {
        for (int i = 0; i < other.count; ++i)
            items[i] = other.items[i];
        count = other.count;
    }
    List& operator=(const List& other) {
        if (this != &other) {
            List copy(other);
            *this = std::move(copy);
        }
        return *this;
    }

    // Hand-over: this list takes `other`'s storage; `other` is left without storage
    // until realloc() gives it new one.
    List(List&& other) noexcept : items(other.items), capacity(other.capacity), count(other.count) {
        other.items = nullptr;
        other.capacity = 0;
        other.count = 0;
    }
    List& operator=(List&& other) noexcept {
        if (this != &other) {
            delete[] items;
            items = other.items;
            capacity = other.capacity;
            count = other.count;
            other.items = nullptr;
            other.capacity = 0;
            other.count = 0;
        }
        return *this;
    }

    // Grows the storage to exactly n elements when n exceeds the capacity, keeping the
    // elements in order; otherwise does nothing.
    void setSize(int n) {
        if (n <= capacity)
            return;
        T* grown = new T[n]();
        for (int i = 0; i < count; ++i)
            grown[i] = std::move(items[i]);
        delete[] items;
        items = grown;
        capacity = n;
    }

    // Appends x, growing by eight when full.
    // x may be one of the list's own elements: it is taken before the storage grows.
    void add(const T& x) {
        if (count == capacity) {
            T copy = x;
            setSize(capacity + kGrowStep);
            items[count++] = std::move(copy);
            return;
        }
        items[count++] = x;
    }
    void add(T&& x) {
        if (count == capacity) {
            T taken = std::move(x);
            setSize(capacity + kGrowStep);
            items[count++] = std::move(taken);
            return;
        }
        items[count++] = std::move(x);
    }

    // Removes the element at i, keeping the others in order; ignores invalid positions.
    void removeAt(int i) {
        if (i < 0 || i >= count)
            return;
        for (int k = i; k < count - 1; ++k)
            items[k] = std::move(items[k + 1]);
        --count;
    }

    // Smallest position holding an element equal to x, or -1.
    int indexOf(const T& x) const {
        for (int i = 0; i < count; ++i) {
            if (items[i] == x)
                return i;
        }
        return -1;
    }

    // Removes the first occurrence of x, if any.
    void remove(const T& x) {
        int i = indexOf(x);
        if (i >= 0)
            removeAt(i);
    }

    bool contains(const T& x) const { return indexOf(x) >= 0; }

    // Position of the first element for which pred is true (stored in *out when out is
    // given), or -1 with *out untouched.
    template <typename Pred>
    int find(Pred&& pred, T* out = nullptr) const {
        for (int i = 0; i < count; ++i) {
            if (pred(items[i])) {
                if (out)
                    *out = items[i];
                return i;
            }
        }
        return -1;
    }

    // Calls fn on every element, by reference, in order.
    template <typename Fn>
    void doAction(Fn&& fn) {
        for (int i = 0; i < count; ++i)
            fn(items[i]);
    }

    // Calls fn (when set) on every element in order, then empties the list; the storage
    // stays for reuse.
    void removeAll(const std::function<void(T&)>& fn = nullptr) {
        if (fn) {
            for (int i = 0; i < count; ++i)
                fn(items[i]);
        }
        count = 0;
    }

    // Exchange sort: for every i < j, swaps items[i] and items[j] when cmp(items[i],
    // items[j]) is true. A greater-than comparator sorts ascending. Shuffles rely on this
    // exact loop order with a comparator that answers at random.
    template <typename Cmp>
    void sort(Cmp&& cmp) {
        for (int i = 0; i < count - 1; ++i) {
            for (int j = i + 1; j < count; ++j) {
                if (cmp(items[i], items[j]))
                    std::swap(items[i], items[j]);
            }
        }
    }

    // Fresh storage of capacity 8 and count 0, used right after this list's storage was
    // handed to another list; the old storage is not released because it is not ours.
    void realloc() {
        assert(items == nullptr && "realloc() follows a hand-over of the storage");
        items = new T[kGrowStep]();
        capacity = kGrowStep;
        count = 0;
    }

    T& operator[](int i) {
        assert(i >= 0 && i < count && "list position out of range");
        return items[i];
    }
    const T& operator[](int i) const {
        assert(i >= 0 && i < count && "list position out of range");
        return items[i];
    }
    int size() const { return count; }
    bool empty() const { return count == 0; }

    T* begin() { return items; }
    T* end() { return items + count; }
    const T* begin() const { return items; }
    const T* end() const { return items + count; }
};

}  // namespace pro
