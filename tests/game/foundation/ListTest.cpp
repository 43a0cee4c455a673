/*
 * Pins down the growable array pro::List: when it allocates, what it does with spare slots, and
 * how it searches, removes, sorts and moves its elements. The tests read count, capacity and items
 * directly, so they fix the storage behaviour as well as the visible contents. Comparing the items
 * pointer before and after a call shows whether the block was kept or replaced. A last test covers
 * the constants and equality of IntVec2, the element type used for the nested lists.
 */
#include "game/foundation/List.h"

#include <gtest/gtest.h>

#include <string>

#include "game/foundation/IntVec2.h"

using pro::IntVec2;
using pro::List;

namespace {

// Adds the values one by one to a default list, so up to eight of them stay in the first block and
// the capacity remains 8.
List<int> listOf(std::initializer_list<int> values) {
    List<int> l;
    for (int v : values)
        l.add(v);
    return l;
}

// Copies only the counted elements, never the spare slots, into a vector that gtest can compare
// and print.
std::vector<int> contents(const List<int>& l) {
    return std::vector<int>(l.begin(), l.end());
}

}  // namespace

TEST(ProList, GrowsByEightAndKeepsOrder) {
    List<int> l;
    EXPECT_EQ(l.capacity, 8);
    EXPECT_EQ(l.count, 0);
    for (int i = 0; i < 8; ++i)
        l.add(i + 1);
    EXPECT_EQ(l.capacity, 8);
    // The ninth element is the first that does not fit, so the block grows by 8, from 8 to 16, and
    // slots 9 to 15 must read as zero.
    l.add(9);
    EXPECT_EQ(l.capacity, 16);
    EXPECT_EQ(contents(l), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    for (int i = l.count; i < l.capacity; ++i)
        EXPECT_EQ(l.items[i], 0) << "spare slot " << i;

    List<int> odd(0);
    EXPECT_EQ(odd.capacity, 8) << "a capacity of 0 or less starts at 8";
    // A positive capacity is taken as given and not rounded to a multiple of 8.
    List<int> big(20);
    EXPECT_EQ(big.capacity, 20);
}

TEST(ProList, AddingItsOwnElementWhileFullIsSafe) {
    // The element lives in the block that growing frees (ASan sees a read of it).
    List<std::string> l(1);
    // One element fills a list of capacity 1, so the next add has to grow. Forty characters are
    // too long for the usual in-place string buffer, so the text has its own allocation as well.
    l.add(std::string(40, 'a'));
    l.add(l[0]);
    List<std::string> m(1);
    m.add(std::string(40, 'b'));
    // The rvalue form needs the same care: the argument refers into the old block. Only m[1] is
    // checked, as m[0] has been moved from.
    m.add(std::move(m[0]));
    ASSERT_EQ(l.count, 2);
    EXPECT_EQ(l[1], std::string(40, 'a'));
    EXPECT_EQ(l[0], l[1]);
    EXPECT_EQ(m[1], std::string(40, 'b'));
}

TEST(ProList, SetSizeOnlyGrows) {
    List<int> l = listOf({4, 5, 6});
    int* before = l.items;
    // A size equal to the capacity and a size below it both change nothing: same block, same
    // capacity, no elements cut off.
    l.setSize(8);
    l.setSize(2);
    EXPECT_EQ(l.items, before);
    EXPECT_EQ(l.capacity, 8);
    // Growing this way goes to exactly 20 and leaves count at 3, since only room is added.
    l.setSize(20);
    EXPECT_EQ(l.capacity, 20);
    EXPECT_EQ(l.count, 3);
    EXPECT_EQ(contents(l), (std::vector<int>{4, 5, 6}));
    for (int i = 3; i < 20; ++i)
        EXPECT_EQ(l.items[i], 0) << "slot " << i << " is zero";
}

TEST(ProList, RemovalKeepsTheRestInOrder) {
    List<int> l = listOf({1, 2, 3, 2});
    // -1 and 4 lie just outside the valid indexes 0 to 3, and such a call is ignored.
    l.removeAt(-1);
    l.removeAt(4);
    EXPECT_EQ(contents(l), (std::vector<int>{1, 2, 3, 2}));
    l.remove(2);
    EXPECT_EQ(contents(l), (std::vector<int>{1, 3, 2})) << "only the first 2 goes";
    l.remove(7);
    EXPECT_EQ(l.count, 3);
    EXPECT_EQ(l.indexOf(2), 2);
    EXPECT_EQ(l.indexOf(9), -1);
    l.removeAt(0);
    EXPECT_EQ(contents(l), (std::vector<int>{3, 2}));

    List<int> one = listOf({5});
    // Emptying the list does not shrink it.
    one.removeAt(0);
    EXPECT_EQ(one.count, 0);
    EXPECT_EQ(one.capacity, 8);
}

TEST(ProList, FindStopsAtTheFirstHitAndLeavesOutAloneOnMiss) {
    List<int> empty;
    int out = 42;
    // The predicate accepts everything, so the -1 can only come from the list being empty.
    EXPECT_EQ(empty.find([](int) { return true; }, &out), -1);
    EXPECT_EQ(out, 42);

    List<int> l = listOf({3, 8, 10, 12});
    int calls = 0;
    EXPECT_EQ(l.find(
                  [&](int v) {
                      ++calls;
                      return v % 2 == 0;
                  },
                  &out),
              1);
    EXPECT_EQ(out, 8);
    // 3 is refused and 8 accepted, so the search ends after two calls at index 1 and never asks
    // about 10 or 12.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(l.find([](int v) { return v > 100; }, &out), -1);
    // The miss leaves the 8 from the earlier hit, so callers must judge by the returned index and
    // not by `out`.
    EXPECT_EQ(out, 8);
    EXPECT_EQ(l.find([](int v) { return v == 12; }), 3) << "out may be null";
}

TEST(ProList, RemoveAllVisitsInOrderAndKeepsStorage) {
    List<int> l = listOf({1, 2, 3, 4, 5});
    int* storage = l.items;
    std::vector<int> seen;
    l.removeAll([&](int& v) { seen.push_back(v); });
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(l.count, 0);
    EXPECT_EQ(l.capacity, 8);
    EXPECT_EQ(l.items, storage);
    // The list is usable again straight after being cleared, and the callback is optional.
    l.add(7);
    l.removeAll();
    EXPECT_EQ(l.count, 0);

    List<int> d = listOf({1, 2, 3});
    // The action gets each element by reference, so it can change the list in place.
    d.doAction([](int& v) { v *= 10; });
    EXPECT_EQ(contents(d), (std::vector<int>{10, 20, 30}));
}

TEST(ProList, ExchangeSortFollowsItsLoopOrder) {
    List<int> l = listOf({3, 1, 2});
    // The comparator answers whether the two must be exchanged, not whether the first comes
    // earlier as with std::sort. That is why a > b gives ascending order.
    l.sort([](int a, int b) { return a > b; });
    EXPECT_EQ(contents(l), (std::vector<int>{1, 2, 3}));

    // The comparator sees the pairs (i, j) for i < j, i outer, as the list stands then.
    List<int> p = listOf({30, 10, 20});
    std::vector<std::pair<int, int>> asked;
    p.sort([&](int a, int b) {
        asked.push_back({a, b});
        return a > b;
    });
    // 30 and 10 are exchanged, giving 10, 30, 20. Then 10 stays before 20, and 30 is exchanged
    // with 20.
    const std::vector<std::pair<int, int>> expected = {{30, 10}, {10, 20}, {30, 20}};
    EXPECT_EQ(asked, expected);

    // A comparator that always answers yes: each pass exchanges position i with every
    // later one in turn.
    List<int> r = listOf({1, 2, 3, 4});
    r.sort([](int, int) { return true; });
    // The first pass turns 1 2 3 4 into 2 1 3 4, 3 1 2 4 and 4 1 2 3. The second ends at 4 3 1 2
    // and the third at 4 3 2 1.
    EXPECT_EQ(contents(r), (std::vector<int>{4, 3, 2, 1}));

    List<int> empty;
    empty.sort([](int, int) { return true; });
    EXPECT_EQ(empty.count, 0);
}

TEST(ProList, ListOfListsTakesOverInnerStorage) {
    List<List<IntVec2>> paths;
    List<IntVec2> path;
    std::vector<IntVec2*> storages;
    // Eleven paths push the outer list past its first 8 slots. Path k holds k + 1 cells, so the
    // paths from k = 8 on have outgrown their own first block too.
    for (int k = 0; k < 11; ++k) {
        for (int i = 0; i <= k; ++i)
            path.add(IntVec2(k, i));
        // The address is noted before the move, to be compared once the outer list has grown.
        storages.push_back(path.items);
        paths.add(std::move(path));
        path.realloc();  // NOLINT(bugprone-use-after-move): realloc gives it new storage
        EXPECT_EQ(path.count, 0);
        EXPECT_EQ(path.capacity, 8);
        EXPECT_NE(path.items, storages.back()) << "the two lists never share storage";
    }
    ASSERT_EQ(paths.count, 11);
    EXPECT_EQ(paths.capacity, 16);
    for (int k = 0; k < 11; ++k) {
        const List<IntVec2>& inner = paths.items[k];
        // The first eight paths were also carried over when the outer list grew. An equal address
        // shows that they were moved there and not copied.
        EXPECT_EQ(inner.items, storages[k]) << "path " << k << " moved with its storage";
        ASSERT_EQ(inner.count, k + 1);
        for (int i = 0; i <= k; ++i)
            EXPECT_EQ(inner.items[i], IntVec2(k, i));
    }

    List<List<IntVec2>> copy(paths);
    ASSERT_EQ(copy.count, 11);
    EXPECT_NE(copy.items[3].items, paths.items[3].items) << "a copy is deep";
    EXPECT_EQ(copy.items[10].count, 11);
    EXPECT_EQ(copy.items[10].items[7], IntVec2(10, 7));
}

TEST(IntVec2, ConstantsAndEquality) {
    EXPECT_EQ(IntVec2::MINUS_ONE, IntVec2(-1, -1));
    EXPECT_EQ(IntVec2::ONE, IntVec2(1, 1));
    EXPECT_EQ(IntVec2::ZERO, IntVec2());
    // The same two numbers in swapped order must differ, so equality has to compare x with x and y
    // with y.
    EXPECT_NE(IntVec2(1, 2), IntVec2(2, 1));
}
