// Ratios of two timings measured in pairs: each pair times one side, then the other (the second side
// first on every other pair), so a slow stretch of a shared machine falls on both sides alike; the
// ratio is that of the two sides' medians.
#pragma once

#include "platform/Types.h"

#include <algorithm>
#include <vector>

inline f64 BenchMedian(std::vector<f64> times)
{
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    return n == 0 ? 0.0 : (n % 2 ? times[n / 2] : 0.5 * (times[n / 2 - 1] + times[n / 2]));
}

struct SPairedMedians
{
    f64 m_fFirst = 0.0;
    f64 m_fSecond = 0.0;
    // Second over first; 0 when the first took no time.
    f64 Ratio() const { return m_fFirst > 0.0 ? m_fSecond / m_fFirst : 0.0; }
};

// first() and second() each time one block of work and return its time (in any unit, the same for both).
template <class TFirst, class TSecond>
SPairedMedians TimePairs(u32 pairs, TFirst first, TSecond second)
{
    std::vector<f64> firstTimes, secondTimes;
    firstTimes.reserve(pairs);
    secondTimes.reserve(pairs);
    for (u32 p = 0; p < pairs; ++p)
    {
        if (p % 2 == 0)
        {
            firstTimes.push_back(first());
            secondTimes.push_back(second());
        }
        else
        {
            secondTimes.push_back(second());
            firstTimes.push_back(first());
        }
    }
    return {BenchMedian(firstTimes), BenchMedian(secondTimes)};
}
