/*
 * Implements KrVector as a handle on a reference-counted KrVectorBlock, like KrMatrix: copies
 * share a record, and each method that writes values calls MakeExclusive first or builds a new
 * record and swaps it in through Replace. Around that it converts to and from integer codes scaled
 * between per-element bounds, to and from plain text, and to and from a keyword stream form (DIM,
 * TYPE, BEGIN_DATA ... END_DATA). It also treats the values as an evenly spaced table over [0, 1]:
 * Sample interpolates at a position, and InverseSample finds the position of a value by bisection
 * or through a KrTableInverse built for the same table.
 */
#include "KrMath/KrVector.h"

#include "KrCore/KrError.h"
#include "KrMath/KrNumberText.h"
#include "KrMath/KrTableInverse.h"
#include "Krio/KrXStream.h"

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// Values are separated by spaces in the text form; WriteTo adds its own tab after each value, so
// the stream format has no separator.
const char kDefaultTextFormat[] = "%f ";
const char kDefaultStreamFormat[] = "%f";
// Below this difference two neighbours count as one level.
const double kFlatStep = 1e-8;

// The stream form: words and their NUL fit this buffer, comments skip this much of a line.
const uint32_t kWordBufferSize = 64;
const uint32_t kCommentSkipSize = 1000;
// The largest DIM the stream form accepts: a short text must not claim gigabytes.
const int32_t kMaxStreamDimension = 1 << 20;

// Loop bounds and copy sizes built from this treat a size below 0 as empty.
int32_t ElementCount(const KrVector& v)
{
    return v.GetSize() > 0 ? v.GetSize() : 0;
}

void CheckSameSize(const KrVector& a, const KrVector& b)
{
    if (a.GetSize() != b.GetSize())
        KR_RAISE(KrErrDimMismatch);
}

// Raises KrArgErr unless a buffer is given and both bounds hold exactly one element per value.
void CheckConversion(bool bufferGiven, int32_t n, const KrVectorData& low, const KrVectorData& high)
{
    if (!bufferGiven || low.GetSize() != n || high.GetSize() != n)
        KR_RAISE(KrErrArgErr);
}

// The code of value between low and high, rounded half up; below the range (or NaN) 0, from
// half a step below the top maxCode.
template <class Code>
Code Quantise(double value, double low, double high)
{
    const double maxCode = std::numeric_limits<Code>::max();
    // Example: a uint8_t code for 0.5 between 0 and 1 gives d = 127.5, rounded to 128; 0.999 gives
    // d = 254.745, at or above 254.5, so 255. A NaN d fails d >= 0.0 and gives 0.
    const double d = (value - low) * maxCode / (high - low);
    if (!(d >= 0.0))
        return 0;
    if (d >= maxCode - 0.5)
        return std::numeric_limits<Code>::max();
    return static_cast<Code>(d + 0.5);
}

template <class Code>
void ToCodes(const KrVector& v, Code* out, const KrVectorData& low, const KrVectorData& high)
{
    const int32_t n = v.GetSize();
    CheckConversion(out != nullptr, n, low, high);
    for (int32_t i = 0; i < n; ++i)
        out[i] = Quantise<Code>(v.Data()[i], low.Get(i), high.Get(i));
}

template <class Code>
void FromCodes(KrVector& v, const Code* in, const KrVectorData& low, const KrVectorData& high)
{
    const double maxCode = std::numeric_limits<Code>::max();
    // The size comes from the bounds, not from this vector, which is resized to match. Example:
    // uint8_t code 128 between 0 and 1 gives 128 / 255, about 0.50196, which Quantise maps back to
    // 128.
    const int32_t n = low.GetSize();
    CheckConversion(in != nullptr, n, low, high);
    v.SetSize(n);
    for (int32_t i = 0; i < n; ++i)
    {
        const double l = low.Get(i);
        const double h = high.Get(i);
        v.At(i) = l + in[i] / maxCode * (h - l);
    }
}

// Where y lies between the positions x0 and x1 of the neighbours v[lo] and v[lo + 1]; the
// middle when they are level.
double InterpolatedPosition(const double* v, int32_t lo, double x0, double x1, double y)
{
    const double step = v[lo + 1] - v[lo];
    // Example: v[lo] = 0.2, v[lo + 1] = 0.6, x0 = 0.25, x1 = 0.5 and y = 0.3 give 0.25 + 0.1 / 0.4
    // * 0.25 = 0.3125.
    if (std::fabs(step) <= kFlatStep)
        return (x0 + x1) / 2.0;
    return x0 + (y - v[lo]) / step * (x1 - x0);
}

bool IsKeyword(const char* word, const char* keyword)
{
    // Keywords match regardless of case, so "dim" and "DIM" are the same.
    return KrString(word).CompareNoCase(keyword) == 0;
}

// What the stream form expects next.
enum class StreamState
{
    Keyword,
    Dimension,
    Type,
    Data,
};
}

KrVector::KrVector(const KrVectorData& source)
{
    Assign(source);
}

KrVector& KrVector::operator=(const KrVector& other)
{
    if (block != other.block)
    {
        KrVectorBlock::Retain(other.block);
        Replace(other.block);
    }
    return *this;
}

KrVector& KrVector::operator=(KrVector&& other) noexcept
{
    if (this != &other)
    {
        Replace(other.block);
        other.block = nullptr;
    }
    return *this;
}

void KrVector::Replace(KrVectorBlock* replacement)
{
    KrVectorBlock* old = block;
    block = replacement;
    KrVectorBlock::Release(old);
}

void KrVector::MakeExclusive()
{
    if (block != nullptr && block->refCount > 1)
        Replace(KrVectorBlock::Acquire(block->count, block->type, block->Values()));
}

KrVectorData& KrVector::Assign(const KrVectorData& source)
{
    if (&source == this)
        return *this;
    const int32_t n = source.GetSize();
    // As in KrMatrix::Assign, a failing source.Get releases only the copy and leaves this vector
    // unchanged.
    KrVectorBlock* copy = KrVectorBlock::Acquire(n, source.GetType(), nullptr);
    try
    {
        for (int32_t i = 0; i < n; ++i)
            copy->Values()[i] = source.Get(i);
    }
    catch (...)
    {
        KrVectorBlock::Release(copy);
        throw;
    }
    Replace(copy);
    return *this;
}

void KrVector::SetSize(int32_t n)
{
    if (n == GetSize())
        return;
    KrVectorBlock* resized = KrVectorBlock::Acquire(n, GetType(), nullptr);
    // Only the elements both sizes hold are copied; block is read only when there is at least one.
    const int32_t kept = n < ElementCount(*this) ? n : ElementCount(*this);
    if (kept > 0)
        std::memcpy(resized->Values(), block->Values(), static_cast<size_t>(kept) * sizeof(double));
    Replace(resized);
}

void KrVector::RaiseIndexError()
{
    KR_RAISE(KrErrIndexError);
}

void KrVector::SetType(int32_t tag)
{
    if (block == nullptr)
    {
        // A record of size 0 is made only to hold the tag.
        block = KrVectorBlock::Acquire(0, tag, nullptr);
    }
    else if (block->type != tag)
    {
        MakeExclusive();
        block->type = tag;
    }
}

void KrVector::SetValues(int32_t n, ...)
{
    SetSize(n);
    // SetSize returns early when the size is unchanged, leaving a shared record shared, so the
    // values are written only after MakeExclusive.
    MakeExclusive();
    va_list values;
    va_start(values, n);
    // va_arg reads every argument as a double, so callers must pass doubles (1.0, not 1).
    for (int32_t i = 0; i < ElementCount(*this); ++i)
        block->Values()[i] = va_arg(values, double);
    va_end(values);
}

void KrVector::SetValues(int32_t n, const double* values)
{
    // A null pointer is accepted only when n is 0 or below.
    if (values == nullptr && n > 0)
        KR_RAISE(KrErrArgErr);
    SetSize(n);
    MakeExclusive();
    if (ElementCount(*this) > 0)
        std::memcpy(block->Values(), values, static_cast<size_t>(ElementCount(*this)) * sizeof(double));
}

void KrVector::GetValues(double* out) const
{
    // An empty vector returns before out is checked, so a null out is then accepted.
    if (ElementCount(*this) == 0)
        return;
    if (out == nullptr)
        KR_RAISE(KrErrArgErr);
    std::memcpy(out, block->Values(), static_cast<size_t>(ElementCount(*this)) * sizeof(double));
}

void KrVector::ToUInt16(uint16_t* out, const KrVectorData& low, const KrVectorData& high) const
{
    ToCodes(*this, out, low, high);
}

void KrVector::FromUInt16(const uint16_t* in, const KrVectorData& low, const KrVectorData& high)
{
    FromCodes(*this, in, low, high);
}

void KrVector::ToUInt8(uint8_t* out, const KrVectorData& low, const KrVectorData& high) const
{
    ToCodes(*this, out, low, high);
}

void KrVector::FromUInt8(const uint8_t* in, const KrVectorData& low, const KrVectorData& high)
{
    FromCodes(*this, in, low, high);
}

KrString KrVector::ToText(const char* format) const
{
    if (format == nullptr)
        format = kDefaultTextFormat;
    KrString text;
    for (int32_t i = 0; i < ElementCount(*this); ++i)
        text.Append(KrString::Format(format, block->Values()[i]));
    return text;
}

void KrVector::FromText(const KrString& text)
{
    std::vector<double> numbers;
    const char* characters = text.Text();
    // Reading stops at the first token KrScanFloat refuses and keeps what came before: "1 2 x 3"
    // gives two values, and text without numbers gives size 0. No error is raised.
    for (int32_t offset = 0; offset < text.Length();)
    {
        double number = 0.0;
        const int32_t consumed = KrScanFloat(characters + offset, number);
        if (consumed == 0)
            break;
        numbers.push_back(number);
        offset += consumed;
    }
    SetValues(static_cast<int32_t>(numbers.size()), numbers.data());
}

void KrVector::ReadFrom(KrStream* stream)
{
    if (stream == nullptr)
        KR_RAISE(KrErrArgErr);
    KrXStream text(stream, false);
    StreamState state = StreamState::Keyword;
    int32_t dimension = 0;
    int32_t tag = 0;
    int32_t index = 0;
    for (;;)
    {
        char word[kWordBufferSize];
        char terminator = '\0';
        // A word starting with '#' opens a comment; the rest of its line is skipped unless the
        // word already ended at a line break.
        text.ReadWord(word, sizeof word, &terminator);
        if (word[0] == '\0')
            return; // the data ended; what was stored stays
        if (word[0] == '#')
        {
            if (terminator != '\n' && terminator != '\r')
                text.ReadLine(nullptr, kCommentSkipSize);
            continue;
        }
        switch (state)
        {
        case StreamState::Keyword:
            if (IsKeyword(word, "BEGIN_DATA"))
            {
                // DIM and TYPE may come in either order before BEGIN_DATA. A DIM word that is not
                // a number scans as 0 and is refused here.
                if (dimension < 1 || dimension > kMaxStreamDimension)
                    KR_RAISE(KrErrArgErr);
                SetSize(dimension);
                SetType(tag);
                // Data words are written straight into the record, so it must be resized, tagged
                // and unshared first; elements the data does not reach keep what SetSize left.
                MakeExclusive();
                index = 0;
                state = StreamState::Data;
            }
            else if (IsKeyword(word, "DIM"))
            {
                state = StreamState::Dimension;
            }
            else if (IsKeyword(word, "TYPE"))
            {
                state = StreamState::Type;
            }
            break;
        // Words other than DIM, TYPE and BEGIN_DATA are skipped while a keyword is expected.
        case StreamState::Dimension:
            KrScanInt32(word, dimension);
            state = StreamState::Keyword;
            break;
        case StreamState::Type:
            KrScanInt32(word, tag);
            state = StreamState::Keyword;
            break;
        case StreamState::Data:
            if (IsKeyword(word, "END_DATA"))
                return;
            if (index < dimension) // values beyond the dimension are ignored
                block->Values()[index++] = std::strtod(word, nullptr);
            break;
        }
    }
}

void KrVector::WriteTo(KrStream* stream, const char* format) const
{
    if (stream == nullptr)
        KR_RAISE(KrErrArgErr);
    if (format == nullptr)
        format = kDefaultStreamFormat;
    // Example: a size-2 vector with tag 0 is written as "DIM  2\nTYPE 0\nBEGIN_DATA\n", then each
    // value and a tab, then "\nEND_DATA\n", which ReadFrom reads back.
    KrString text = KrString::Format("DIM %2d\nTYPE %ld\nBEGIN_DATA\n", GetSize(), static_cast<long>(GetType()));
    for (int32_t i = 0; i < ElementCount(*this); ++i)
    {
        text.Append(KrString::Format(format, block->Values()[i]));
        text.Append('\t');
    }
    text.Append("\nEND_DATA\n");
    stream->Write(text.Text(), text.Length(), nullptr);
}

void KrVector::ResolveRange(int32_t& first, int32_t& last) const
{
    const int32_t size = GetSize();
    // A negative first means 0 and a negative last means the final element. Example: size 5 with
    // (-1, -1) gives 0..4, while (2, 1) or (0, 5) raise KrIndexError, as does any range on an
    // empty vector.
    if (first < 0)
        first = 0;
    if (last < 0)
        last = size - 1;
    if (first >= size || last < first || last >= size)
        KR_RAISE(KrErrIndexError);
}

void KrVector::Fill(double value, int32_t first, int32_t last)
{
    // A vector without a record returns before its range is checked.
    if (block == nullptr)
        return;
    ResolveRange(first, last);
    MakeExclusive();
    for (int32_t i = first; i <= last; ++i)
        block->Values()[i] = value;
}

void KrVector::Clip(double low, double high, int32_t first, int32_t last)
{
    if (block == nullptr)
        return;
    ResolveRange(first, last);
    MakeExclusive();
    for (int32_t i = first; i <= last; ++i)
    {
        double& element = block->Values()[i];
        // low is tested first, so with low above high every element below low becomes low. NaN
        // elements fail both tests and stay NaN.
        if (low > element)
            element = low;
        else if (high < element)
            element = high;
    }
}

const KrVectorBlock& KrVector::NonEmptyBlock() const
{
    // Raises KrDimMismatch, not KrIndexError, for a vector that holds no values.
    if (block == nullptr || block->count < 1)
        KR_RAISE(KrErrDimMismatch);
    return *block;
}

double KrVector::Max(int32_t first, int32_t last) const
{
    const double* v = NonEmptyBlock().Values();
    ResolveRange(first, last);
    double largest = v[first];
    for (int32_t i = first + 1; i <= last; ++i)
    {
        // A NaN never wins the comparison, but a NaN at first stays the answer.
        if (v[i] > largest)
            largest = v[i];
    }
    return largest;
}

double KrVector::Sample(double x) const
{
    const KrVectorBlock& samples = NonEmptyBlock();
    const int32_t n = samples.count;
    const double* v = samples.Values();
    // NaN fails x > 0.0 and so returns v[0]. Example: n = 5 and x = 0.3 give t = 1.2, i = 1, f =
    // 0.2, so 0.8 * v[1] + 0.2 * v[2].
    if (n == 1 || !(x > 0.0))
        return v[0];
    if (x >= 1.0)
        return v[n - 1];
    // x < 1, so t stays below n - 1 and v[i + 1] exists.
    const double t = x * (n - 1);
    const int32_t i = static_cast<int32_t>(t);
    const double f = t - i;
    return (1.0 - f) * v[i] + f * v[i + 1];
}

double KrVector::InverseSample(double y, const KrTableInverse* lookup) const
{
    const KrVectorBlock& samples = NonEmptyBlock();
    const int32_t n = samples.count;
    const double* v = samples.Values();
    if (n == 1) // read as flat: its position is 0 from its value upwards, else 1
        return y < v[0] ? 1.0 : 0.0;

    // The direction comes from the two ends only; for a table that is not monotonic the bisection
    // still ends in one segment whose values bracket y.
    const bool rising = v[n - 1] > v[0];
    // NaN fails every comparison here and goes on to the search.
    if (rising ? y <= v[0] : y >= v[0])
        return 0.0;
    if (rising ? y >= v[n - 1] : y <= v[n - 1])
        return 1.0;
    // lookup must come from a KrTableInverse built on these values; its segment index is applied
    // to v here.
    if (lookup != nullptr && lookup->IsUsable() && !std::isnan(y)) // NaN takes the bisection's own path
    {
        const int32_t lo = lookup->Segment(y);
        return InterpolatedPosition(v, lo, lookup->Position(lo), lookup->Position(lo + 1), y);
    }
    int32_t lo = 0;
    int32_t hi = n - 1;
    while (lo + 1 < hi)
    {
        const int32_t mid = lo + (hi - lo) / 2;
        // Example: rising v = {0, 1, 4, 9, 16} and y = 5 move lo to 2 (y >= 4), then hi to 3 (y <
        // 9); the result is 0.5 + 1 / 5 * 0.25 = 0.55.
        if ((y < v[mid]) == rising)
            hi = mid;
        else
            lo = mid;
    }
    return InterpolatedPosition(v, lo, static_cast<double>(lo) / (n - 1), static_cast<double>(hi) / (n - 1), y);
}

double KrVector::SquaredDistance(const KrVector& other) const
{
    CheckSameSize(*this, other);
    double sum = 0.0;
    for (int32_t i = 0; i < ElementCount(*this); ++i)
    {
        const double d = Data()[i] - other.Data()[i];
        sum += d * d;
    }
    return sum;
}

double KrVector::Distance(const KrVector& other) const
{
    return std::sqrt(SquaredDistance(other));
}

KrVector& KrVector::operator+=(const KrVector& other)
{
    CheckSameSize(*this, other);
    // CheckSameSize comes before MakeExclusive, so a rejected call leaves a shared record shared.
    MakeExclusive();
    for (int32_t i = 0; i < ElementCount(*this); ++i)
        block->Values()[i] += other.Data()[i];
    return *this;
}

KrVector& KrVector::operator-=(const KrVector& other)
{
    CheckSameSize(*this, other);
    MakeExclusive();
    for (int32_t i = 0; i < ElementCount(*this); ++i)
        block->Values()[i] -= other.Data()[i];
    return *this;
}

KrVector& KrVector::operator*=(double s)
{
    MakeExclusive();
    for (int32_t i = 0; i < ElementCount(*this); ++i)
        block->Values()[i] *= s;
    return *this;
}

double Dot(const KrVector& a, const KrVector& b)
{
    CheckSameSize(a, b);
    double sum = 0.0;
    for (int32_t i = 0; i < ElementCount(a); ++i)
        sum += a.Data()[i] * b.Data()[i];
    return sum;
}

bool operator==(const KrVector& a, const KrVector& b)
{
    // Equal pointers mean the same record, so a vector equals its own copies without a look at the
    // values, while separate vectors that hold a NaN compare unequal.
    if (a.Data() == b.Data())
        return true;
    if (a.GetSize() != b.GetSize())
        return false;
    for (int32_t i = 0; i < ElementCount(a); ++i)
    {
        if (!(a.Data()[i] == b.Data()[i]))
            return false;
    }
    return true;
}

bool operator!=(const KrVector& a, const KrVector& b)
{
    return !(a == b);
}

KrVector operator+(const KrVector& a, const KrVector& b)
{
    // The copy shares a's record until += detaches it, so a is never changed.
    KrVector sum(a);
    sum += b;
    return sum;
}

KrVector operator-(const KrVector& a, const KrVector& b)
{
    KrVector difference(a);
    difference -= b;
    return difference;
}

KrVector operator*(const KrVector& v, double s)
{
    KrVector product(v);
    product *= s;
    return product;
}

KrVector operator*(double s, const KrVector& v)
{
    return v * s;
}
