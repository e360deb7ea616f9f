#include "KrMath/KrTableInverse.h"

#include <algorithm>
#include <cmath>

namespace
{
// Buckets per segment: enough that most buckets hold no start beyond their first, so the
// scan rarely moves; large tables get fewer, to bound the memory.
const int32_t kBucketsPerSegment = 8;
const int32_t kMaxBuckets = 8192;
}

KrTableInverse::KrTableInverse(const KrVector& values) : table(values)
{
    const int32_t n = table.GetSize();
    if (n < 2)
        return;
    const double* v = table.Data();
    for (int32_t i = 0; i < n; ++i)
    {
        if (!std::isfinite(v[i]))
            return;
    }
    if (v[n - 1] == v[0]) // a flat table answers every y at its ends
        return;
    rising = v[n - 1] > v[0];
    low = rising ? v[0] : v[n - 1];
    const double high = rising ? v[n - 1] : v[0];
    AddLeaves(0, n - 1, low, high);

    const int32_t bucketCount = n - 1 < kMaxBuckets / kBucketsPerSegment ? kBucketsPerSegment * (n - 1) : kMaxBuckets;
    bucketsPerUnit = bucketCount / (high - low);
    if (!std::isfinite(bucketsPerUnit))
        bucketsPerUnit = 0.0; // a range too narrow for buckets: one bucket holds it all
    bucketStarts.resize(size_t(bucketCount));
    firstStart.resize(size_t(bucketCount) + 1);
    const double width = (high - low) / bucketCount;
    for (int32_t b = 0; b < bucketCount; ++b)
    {
        bucketStarts[size_t(b)] = b == 0 ? low : low + b * width;
        firstStart[size_t(b)] = static_cast<int32_t>(
            std::upper_bound(starts.begin(), starts.end(), bucketStarts[size_t(b)]) - starts.begin() - 1);
    }
    firstStart.back() = static_cast<int32_t>(starts.size()) - 1;
    positions.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i)
        positions[size_t(i)] = static_cast<double>(i) / (n - 1);
}

// Mirrors the bisection: with mid = lo + (hi - lo) / 2, a y below v[mid] continues with hi = mid
// on a rising table and with lo = mid on a falling one. The part below v[mid] is laid out first,
// so the starts come out increasing.
void KrTableInverse::AddLeaves(int32_t lo, int32_t hi, double from, double to)
{
    if (!(from < to))
        return; // no y gets here
    if (lo + 1 >= hi)
    {
        starts.push_back(from);
        segments.push_back(lo);
        return;
    }
    const int32_t mid = lo + (hi - lo) / 2;
    const double split = table.Data()[mid];
    const double belowTo = std::min(to, split);
    const double aboveFrom = std::max(from, split);
    if (rising)
    {
        AddLeaves(lo, mid, from, belowTo);
        AddLeaves(mid, hi, aboveFrom, to);
    }
    else
    {
        AddLeaves(mid, hi, from, belowTo);
        AddLeaves(lo, mid, aboveFrom, to);
    }
}

int32_t KrTableInverse::SearchedSegment(int32_t first, int32_t last, double y) const
{
    const auto from = starts.begin() + first;
    const auto to = starts.begin() + last + 1;
    return segments[size_t(std::upper_bound(from, to, y) - starts.begin() - 1)];
}
