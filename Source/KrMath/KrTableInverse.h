// A lookup that answers, for a sampled table, the segment in which KrVector::InverseSample's
// bisection ends, without bisecting. The bisection's segment is a step function of y that never
// goes back (later segments for larger y on a rising table, for smaller y on a falling one),
// whatever the shape of the table, so it is laid out once as the increasing y at which each
// reachable segment starts; buckets of equal width over the table's range then lead to the
// few candidates a y needs.
#pragma once

#include "KrMath/KrVector.h"

#include <cstdint>
#include <vector>

class KrTableInverse
{
public:
    // For a table of two or more finite values whose ends differ; otherwise nothing is laid out
    // and IsUsable is false.
    explicit KrTableInverse(const KrVector& table);

    bool IsUsable() const { return !starts.empty(); }
    // The table it was made for: it keeps the values alive, so while a vector shows the same
    // values pointer it has the same values.
    const KrVector& Table() const { return table; }
    // The lower index of the segment the bisection ends in, for a y strictly between the two
    // end values (not NaN).
    int32_t Segment(double y) const
    {
        const int32_t lastBucket = static_cast<int32_t>(bucketStarts.size()) - 1;
        const double position = (y - low) * bucketsPerUnit;
        int32_t b = position < lastBucket ? static_cast<int32_t>(position) : lastBucket;
        // Rounding may have picked a neighbour of the bucket that holds y.
        while (b > 0 && y < bucketStarts[size_t(b)])
            --b;
        while (b < lastBucket && y >= bucketStarts[size_t(b) + 1])
            ++b;
        int32_t start = firstStart[size_t(b)];
        const int32_t last = firstStart[size_t(b) + 1];
        if (last - start > kScannedStarts)
            return SearchedSegment(start, last, y);
        while (start < last && starts[size_t(start) + 1] <= y)
            ++start;
        return segments[size_t(start)];
    }
    // Position i of the table, i / (n - 1), as the bisection computes it.
    double Position(int32_t i) const { return positions[size_t(i)]; }

private:
    // A bucket holding more starts than this is searched by bisection, not scanned.
    static constexpr int32_t kScannedStarts = 8;

    // Lays out the leaves of the bisection between lo and hi reached by the y in [from, to).
    void AddLeaves(int32_t lo, int32_t hi, double from, double to);
    // The segment of y among the starts first..last.
    int32_t SearchedSegment(int32_t first, int32_t last, double y) const;

    KrVector table;
    bool rising = false;
    std::vector<double> starts;     // increasing: where each reachable segment begins
    std::vector<int32_t> segments;  // segments[i] holds from starts[i] up to starts[i + 1]
    double low = 0.0;               // the lower end of the table's range
    double bucketsPerUnit = 0.0;
    std::vector<double> bucketStarts; // the lowest y of each bucket
    std::vector<int32_t> firstStart;  // for each bucket the start holding its lowest y, then a last entry
    std::vector<double> positions;    // i / (n - 1) for each sample i
};
