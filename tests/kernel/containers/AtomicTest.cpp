/*
 * Runs the atomic add, increment, decrement and compare-exchange helpers, first on one thread for
 * 16, 32 and 64-bit integers and for pointers, then from four threads that share two counters.
 */
#include "kernel/containers/Atomic.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>
#include <vector>

namespace
{
template <class T>
void CheckArithmetic()
{
    // The alignment is spelled out because a 64-bit integer may have weaker natural alignment on a
    // 32-bit target.
    alignas(8) T value = T(5);
    EXPECT_EQ(AtomicAdd(&value, T(3)), T(8));
    EXPECT_EQ(AtomicIncrement(&value), T(9));
    EXPECT_EQ(AtomicDecrement(&value), T(8));
    EXPECT_EQ(value, T(8));

    // The result wraps around as the stored value does.
    const T top = std::numeric_limits<T>::max();
    value = top;
    EXPECT_EQ(AtomicIncrement(&value), std::numeric_limits<T>::min());
    EXPECT_EQ(AtomicDecrement(&value), top);

    // The previous value comes back whether or not the exchange happens.
    EXPECT_EQ(AtomicCompareExchange(&value, T(1), T(2)), top);
    EXPECT_EQ(value, top);
    // The new value comes before the expected one: here 1 is stored because the value equals top.
    EXPECT_EQ(AtomicCompareExchange(&value, T(1), top), top);
    EXPECT_EQ(value, T(1));
}
} // namespace

TEST(AtomicTest, ArithmeticAndExchangeOnEveryWidth)
{
    CheckArithmetic<u16>();
    CheckArithmetic<i16>();
    CheckArithmetic<u32>();
    CheckArithmetic<i32>();
    CheckArithmetic<u64>();
    CheckArithmetic<i64>();
}

TEST(AtomicTest, PointerExchange)
{
    int a = 0, b = 0;
    int* p = &a;
    EXPECT_EQ(AtomicCompareExchange(&p, &b, &b), &a);
    EXPECT_EQ(p, &a);
    EXPECT_EQ(AtomicCompareExchange(&p, &b, &a), &a);
    EXPECT_EQ(p, &b);
}

TEST(AtomicTest, CountsFromSeveralThreads)
{
    alignas(8) u32 counter = 0;
    alignas(8) i64 total = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i)
            {
                AtomicIncrement(&counter);
                // Each round adds 3 and takes 1 away, so four threads of 20000 rounds leave 4 *
                // 20000 * 2 = 160000. A lost update would change that sum.
                AtomicAdd(&total, i64(3));
                AtomicDecrement(&total);
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(counter, 80000u);
    EXPECT_EQ(total, 160000);
}
