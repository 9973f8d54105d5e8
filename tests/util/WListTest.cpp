// The linked list: index cursor stepping, out-of-range access, and the shared node pool on threads.
#include "QRVUtil/WList.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {
// Exercises CWList through its typed interface and, by way of Worker, the cursor and step counter
// underneath. Most checks fill a list with known values, place the cursor with GetAt, and then
// compare either the step count or the whole content. Reading the content with Items moves the
// cursor, so cursor checks come before it. The last test runs separate lists on several threads at
// once.
std::vector<int> Items(const CWList<int>& l)
{
    std::vector<int> v;
    for (int i = 0; i < l.GetCount(); ++i)
        v.push_back(l.GetAt(i));
    return v;
}

// A list of 0..n-1, with the cursor cleared.
void Fill(CWList<int>& l, int n)
{
    // The value at index i is i * 10, so an index and a value are hard to confuse in the checks.
    for (int i = 0; i < n; ++i)
        ASSERT_TRUE(l.Add(i * 10));
    // An index out of range clears the cursor, which gives the step counts a known start.
    l.GetAt(-1);
}
} // namespace

TEST(CWList, SequentialIndexAccessTakesOneStepEach)
{
    CWList<int> l;
    Fill(l, 5);
    CWPtrList& w = l.Worker();
    // The counter keeps running, so the checks use differences from a saved reading. From a
    // cleared cursor, reaching the head already counts as one step.
    long steps = w.GetWalkSteps();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(l.GetAt(i), i * 10);
        EXPECT_EQ(w.GetWalkSteps() - steps, 1) << i;
        steps = w.GetWalkSteps();
    }
    for (int i = 4; i >= 0; --i) {
        l.GetAt(i);
        // At most one, not exactly one: the first access here asks for index 4, where the cursor
        // already stands.
        EXPECT_LE(w.GetWalkSteps() - steps, 1) << i;
        steps = w.GetWalkSteps();
    }
    // A jump walks from the head, never from the cursor.
    l.GetAt(0);
    steps = w.GetWalkSteps();
    l.GetAt(3);
    // Nodes 0, 1, 2 and 3 are counted, the head included; going on from the cursor at 0 would have
    // cost 3.
    EXPECT_EQ(w.GetWalkSteps() - steps, 4);
    EXPECT_EQ(w.GetCursorIndex(), 3);
}

TEST(CWList, OutOfRangeClearsCursorAndUsesSpareSlot)
{
    CWList<int> l;
    Fill(l, 5);
    l.GetAt(2);
    EXPECT_EQ(l.GetAt(5), 0);
    EXPECT_EQ(l.Worker().GetCursorIndex(), -1);
    EXPECT_EQ(l.GetAt(-1), 0);

    l.ElementAt(7) = 99; // harmless
    // The spare slot reads as zero again, so the 99 written through an earlier reference does not
    // come back.
    EXPECT_EQ(static_cast<int>(l.ElementAt(7)), 0);
    EXPECT_EQ(Items(l), (std::vector<int>{0, 10, 20, 30, 40}));

    l.ElementAt(1) = 11;
    EXPECT_EQ(l.GetAt(1), 11);
}

TEST(CWList, InsertBeforeCursorKeepsItOnTheSameNode)
{
    CWList<int> l;
    Fill(l, 5);
    l.GetAt(3);
    CWPtrList& w = l.Worker();
    const long steps = w.GetWalkSteps();
    ASSERT_TRUE(l.InsertAt(2, 15));
    EXPECT_EQ(w.GetWalkSteps() - steps, 1); // one step back from 3 to 2
    EXPECT_EQ(w.GetCursorIndex(), 3);
    // The cursor stood on 30 at index 3 and stepped back to 20 at index 2. The new node goes in
    // front of it, so 20 now has index 3.
    EXPECT_EQ(w.NodeAt(3)->value, 20);
    EXPECT_EQ(Items(l), (std::vector<int>{0, 10, 15, 20, 30, 40}));
}

TEST(CWList, InsertAndRemoveCases)
{
    // For three items, -1 and 3 both append; 4 and -2 are refused and change nothing.
    const struct {
        const char* name;
        int insertAt;
        bool ok;
        std::vector<int> after;
    } inserts[] = {
        {"append by -1", -1, true, {0, 10, 20, 7}},
        {"append by count", 3, true, {0, 10, 20, 7}},
        {"front", 0, true, {7, 0, 10, 20}},
        {"middle", 1, true, {0, 7, 10, 20}},
        {"past the end", 4, false, {0, 10, 20}},
        {"negative", -2, false, {0, 10, 20}},
    };
    for (const auto& c : inserts) {
        CWList<int> l;
        Fill(l, 3);
        EXPECT_EQ(l.InsertAt(c.insertAt, 7), c.ok) << c.name;
        EXPECT_EQ(Items(l), c.after) << c.name;
    }

    CWList<int> l;
    Fill(l, 4);
    l.GetAt(1);
    ASSERT_TRUE(l.RemoveAt(1)); // the cursor moves on to the next node, same index
    EXPECT_EQ(l.Worker().GetCursorIndex(), 1);
    EXPECT_EQ(l.GetAt(1), 20);
    ASSERT_TRUE(l.RemoveAt(2)); // the last node: the cursor clears
    EXPECT_EQ(l.Worker().GetCursorIndex(), -1);
    EXPECT_FALSE(l.RemoveAt(2));
    EXPECT_EQ(Items(l), (std::vector<int>{0, 20}));
    // Remove takes a value, not an index, and 30 went with the last node above.
    EXPECT_FALSE(l.Remove(30));
    EXPECT_TRUE(l.Remove(0));
    EXPECT_EQ(Items(l), (std::vector<int>{20}));
    l.RemoveAll();
    EXPECT_TRUE(l.IsEmpty());
    EXPECT_EQ(l.GetCount(), 0);
}

TEST(CWList, FindFromIndex)
{
    CWList<int> l;
    for (int v : {1, 2, 1, 3})
        l.Add(v);
    // The index is both input and output: the search starts there and leaves the position of the
    // match. A failed search from 3 leaves the count, 4.
    int i = 0;
    EXPECT_TRUE(l.Find(1, i));
    EXPECT_EQ(i, 0);
    i = 1;
    EXPECT_TRUE(l.Find(1, i));
    EXPECT_EQ(i, 2);
    i = 3;
    EXPECT_FALSE(l.Find(1, i));
    EXPECT_EQ(i, 4);
    i = 9;
    EXPECT_FALSE(l.Find(1, i));
    CWList<int> empty;
    i = 0;
    EXPECT_FALSE(empty.Find(1, i));
}

// Lists on different threads share the node pool; without its lock nodes would be handed out twice.
TEST(CWList, NodePoolIsSafeAcrossThreads)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    std::vector<std::thread> threads;
    // Sized before the threads start, so each one writes to its own element and needs no lock.
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it while the threads run.
        threads.emplace_back([t, &failures] {
            for (int r = 0; r < kRounds; ++r) {
                CWList<int> l;
                for (int i = 0; i < 100; ++i)
                    l.Add(t * 1000 + i);
                for (int i = 0; i < 100; i += 2)
                    l.Remove(t * 1000 + i);
                // Removing the even offsets leaves the odd ones: for t = 2, index 3 must hold
                // 2007. A node shared with another thread's list would show a value from another
                // thousand.
                for (int i = 0; i < l.GetCount(); ++i)
                    if (l.GetAt(i) != t * 1000 + 2 * i + 1)
                        ++failures[t];
            }
        });
    }
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(failures[t], 0) << t;
}
