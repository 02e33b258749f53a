#include "plots/PointStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ln {
namespace {

std::vector<double> Times(const PointStore& store) {
    std::vector<double> out;
    for (const ChartPoint& p : store.ToVector())
        out.push_back(p.Time);
    return out;
}

void AppendTimes(PointStore& store, int from, int to) {
    for (int t = from; t <= to; ++t)
        store.Append({double(t), double(t) * 10});
}

TEST(PointStoreTest, FullRingDropsTheOldestAndReportsIt) {
    PointStore store(3);
    EXPECT_FALSE(store.Append({1, 0}));
    EXPECT_FALSE(store.Append({2, 0}));
    EXPECT_FALSE(store.Append({3, 0}));
    EXPECT_TRUE(store.Append({4, 0}));
    EXPECT_TRUE(store.Append({5, 0}));
    EXPECT_EQ(Times(store), (std::vector<double>{3, 4, 5}));
    EXPECT_EQ(store.Oldest().Time, 3);
    EXPECT_EQ(store.Newest().Time, 5);
}

TEST(PointStoreTest, RingSizeZeroKeepsEveryPoint) {
    PointStore store(0);
    AppendTimes(store, 1, 10000);
    EXPECT_EQ(store.Size(), 10000u);
    EXPECT_EQ(store.Oldest().Time, 1);
}

TEST(PointStoreTest, ResizingKeepsTheNewestPointsInOrder) {
    struct Case {
        std::size_t from;
        int appended;
        std::size_t to;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {5, 7, 3, {5, 6, 7}},       // wrapped ring shrinks
        {5, 7, 8, {3, 4, 5, 6, 7}}, // wrapped ring grows, then fills on
        {5, 7, 0, {3, 4, 5, 6, 7}}, // ring turned off
        {0, 7, 2, {6, 7}},          // unbounded store gets a ring
    };
    for (const Case& c : cases) {
        PointStore store(c.from);
        AppendTimes(store, 1, c.appended);
        store.SetRingSize(c.to);
        EXPECT_EQ(Times(store), c.expected) << c.from << " -> " << c.to;
        // Further points keep the order and the new bound.
        store.Append({100, 0});
        EXPECT_EQ(store.Newest().Time, 100);
        if (c.to != 0) {
            EXPECT_LE(store.Size(), c.to);
        }
    }
}

TEST(PointStoreTest, FieldSizesAreRoundedAndBadOnesRefused) {
    PointStore store(500);
    EXPECT_TRUE(store.SetRingSizeFromField(2.5));
    EXPECT_EQ(store.RingSize(), 2u);
    EXPECT_TRUE(store.SetRingSizeFromField(0));
    EXPECT_EQ(store.RingSize(), 0u);
    for (double bad : {-1.0, -0.6, std::nan(""), std::numeric_limits<double>::infinity(), 1e300}) {
        store.SetRingSize(7);
        EXPECT_FALSE(store.SetRingSizeFromField(bad)) << bad;
        EXPECT_EQ(store.RingSize(), 7u) << bad;
    }
    // -0.4 rounds to 0, which is a size, not a negative one.
    EXPECT_TRUE(store.SetRingSizeFromField(-0.4));
    EXPECT_EQ(store.RingSize(), 0u);
}

TEST(PointStoreTest, StatsCoverEveryPointSinceTheLastClear) {
    PointStore store(2);
    for (double v : {4.0, -1.0, 7.0})
        store.Append({0, v});
    // -1 has left the ring but still counts.
    EXPECT_EQ(store.Size(), 2u);
    EXPECT_EQ(store.Stats().Count, 3u);
    EXPECT_EQ(store.Stats().Max, 7.0);
    EXPECT_EQ(store.Stats().Min, -1.0);
    EXPECT_DOUBLE_EQ(store.Stats().Mean(), 10.0 / 3);

    store.Clear();
    EXPECT_TRUE(store.Empty());
    EXPECT_EQ(store.Stats().Count, 0u);
    store.Append({9, 2});
    EXPECT_EQ(store.Stats().Max, 2.0);
    EXPECT_EQ(store.Stats().Min, 2.0);
    EXPECT_EQ(Times(store), (std::vector<double>{9}));
}

TEST(PointStoreTest, PointsAroundATimeSpanTakeOneMoreOnEitherSide) {
    // A wrapped ring holding the times 3..9 (its oldest is not at the front).
    PointStore store(7);
    AppendTimes(store, 1, 9);
    struct Case {
        double from;
        double to;
        double firstTime;
        double lastTime;
    };
    const Case cases[] = {
        {5.5, 6.5, 5, 7}, // between points
        {5, 6, 4, 7},     // on points: their neighbours too
        {0, 1, 3, 3},     // before every point
        {20, 30, 9, 9},   // after every point
        {0, 30, 3, 9},    // around all of them
    };
    for (const Case& c : cases) {
        const PointStore::IndexRange range = store.PointsAround(c.from, c.to);
        EXPECT_EQ(store[range.First].Time, c.firstTime) << c.from << ".." << c.to;
        EXPECT_EQ(store[range.Last].Time, c.lastTime) << c.from << ".." << c.to;
    }
    EXPECT_TRUE(store.TimesAscending());
    store.Append({2, 0}); // a point from the past
    EXPECT_FALSE(store.TimesAscending());
    store.Clear();
    EXPECT_TRUE(store.TimesAscending());
}

} // namespace
} // namespace ln
