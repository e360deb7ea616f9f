/*
 * Implements KrMatrix as a handle on a reference-counted KrMatrixBlock: copies retain the same
 * record, and every method that changes values first calls MakeExclusive or builds a new record
 * and swaps it in through Replace, so copies never see each other's writes. Assign and SetSize
 * fill a new record completely before releasing the old one; SetProduct does the same unless this
 * matrix holds an unshared record of the right shape, which it then overwrites directly. Element
 * (r, c) lives at r * columns + c, the order that ToText writes and FromText reads after an
 * optional rows/columns/tag header.
 */
#include "KrMath/KrMatrix.h"

#include "KrCore/KrError.h"
#include "KrMath/KrNumberText.h"

#include <cstring>
#include <initializer_list>

namespace
{
// Each value is followed by a space, and KrScanFloat skips leading white space, so ToText's
// default output reads back through FromText.
const char kDefaultTextFormat[] = "%f ";
// Colours have three channels: products with this inner size are the common ones.
const int32_t kColorChannels = 3;

int32_t Smaller(int32_t a, int32_t b)
{
    return a < b ? a : b;
}
}

void KrMatrix::CheckShape(int32_t rows, int32_t columns)
{
    // The product is taken in 64 bits, so 65536 x 65536 is seen as 2^32 instead of wrapping;
    // shapes with zero rows or columns pass.
    if (rows < 0 || columns < 0 || int64_t(rows) * columns > INT32_MAX)
        KR_RAISE(KrErrIndexError);
}

KrMatrix::KrMatrix(int32_t rows, int32_t columns, int32_t tag)
{
    CheckShape(rows, columns);
    // Only the all-zero default keeps no record, so a 0 x 0 matrix with tag 5 still gets a record
    // that holds the tag.
    if (rows != 0 || columns != 0 || tag != 0)
        block = KrMatrixBlock::Acquire(rows, columns, tag, nullptr);
}

KrMatrix::KrMatrix(const KrMatrixData& source)
{
    Assign(source);
}

KrMatrix& KrMatrix::operator=(const KrMatrix& other)
{
    // Comparing records instead of objects also makes assignment between copies that already share
    // a record do nothing. The new record is retained before Replace releases the old one.
    if (block != other.block)
    {
        KrMatrixBlock::Retain(other.block);
        Replace(other.block);
    }
    return *this;
}

KrMatrix& KrMatrix::operator=(KrMatrix&& other) noexcept
{
    if (this != &other)
    {
        Replace(other.block);
        // The source is left with no record, which reads as an empty 0 x 0 matrix with tag 0.
        other.block = nullptr;
    }
    return *this;
}

KrMatrix::~KrMatrix()
{
    KrMatrixBlock::Release(block);
}

void KrMatrix::Replace(KrMatrixBlock* replacement)
{
    KrMatrixBlock* old = block;
    // The pointer is switched before the release, so this matrix never points at a record it no
    // longer holds a reference to.
    block = replacement;
    KrMatrixBlock::Release(old);
}

void KrMatrix::MakeExclusive()
{
    // A record with a single owner is written in place; a shared one is copied with its shape, tag
    // and values, and this matrix's reference to it is dropped.
    if (block != nullptr && block->refCount > 1)
        Replace(KrMatrixBlock::Acquire(block->rows, block->columns, block->type, block->Values()));
}

KrMatrixData& KrMatrix::Assign(const KrMatrixData& source)
{
    if (&source == this)
        return *this;
    const int32_t rows = source.GetRows();
    const int32_t columns = source.GetColumns();
    CheckShape(rows, columns);
    // The copy is filled through source.Get, which may raise; until Replace this matrix keeps its
    // old record, so a failure leaves it unchanged and only the half-filled copy is released.
    KrMatrixBlock* copy = KrMatrixBlock::Acquire(rows, columns, source.GetType(), nullptr);
    try
    {
        // The columns > 0 test skips every row for shapes such as 5 x 0.
        for (int32_t r = 0; r < rows && columns > 0; ++r)
        {
            for (int32_t c = 0; c < columns; ++c)
                copy->Values()[size_t(r) * columns + c] = source.Get(r, c);
        }
    }
    catch (...)
    {
        KrMatrixBlock::Release(copy);
        throw;
    }
    Replace(copy);
    return *this;
}

void KrMatrix::SetSize(int32_t rows, int32_t columns)
{
    CheckShape(rows, columns);
    // Without a record the current shape counts as 0 x 0; an unchanged shape keeps the record,
    // shared or not.
    if (block == nullptr ? rows == 0 && columns == 0 : block->rows == rows && block->columns == columns)
        return;
    KrMatrixBlock* resized = KrMatrixBlock::Acquire(rows, columns, GetType(), nullptr);
    // Example: 3 x 4 resized to 2 x 5 keeps 2 rows of 4 values; row r moves from offset r * 4 to r
    // * 5, and column 4 stays 0.0. Without a record GetRows is 0, so block is never read.
    const int32_t keptRows = Smaller(rows, GetRows());
    const int32_t keptColumns = Smaller(columns, GetColumns());
    for (int32_t r = 0; r < keptRows && keptColumns > 0; ++r)
        std::memcpy(resized->Values() + size_t(r) * columns, block->Values() + Offset(r, 0), size_t(keptColumns) * sizeof(double));
    Replace(resized);
}

void KrMatrix::RaiseIndexError()
{
    KR_RAISE(KrErrIndexError);
}

void KrMatrix::SetType(int32_t tag)
{
    if (block == nullptr)
    {
        // A 0 x 0 record is made only to hold the tag.
        block = KrMatrixBlock::Acquire(0, 0, tag, nullptr);
    }
    else if (block->type != tag)
    {
        // Copies that share the record keep their old tag.
        MakeExclusive();
        block->type = tag;
    }
}

KrString KrMatrix::ToText(const char* format, bool omitHeader) const
{
    if (format == nullptr)
        format = kDefaultTextFormat;
    KrString text;
    if (!omitHeader)
        text = KrString::Format("%d %d %ld ", GetRows(), GetColumns(), static_cast<long>(GetType()));
    const size_t valueCount = block != nullptr ? block->ValueCount() : 0;
    for (size_t i = 0; i < valueCount; ++i)
        text.Append(KrString::Format(format, block->Values()[i]));
    return text;
}

void KrMatrix::FromText(const KrString& text, bool keepShape)
{
    const char* characters = text.Text();
    const int32_t length = text.Length();
    int32_t offset = 0;
    int32_t rows = GetRows();
    int32_t columns = GetColumns();
    int32_t tag = GetType();
    if (!keepShape)
    {
        for (int32_t* field : {&rows, &columns, &tag})
        {
            // KrScanInt32 returns the characters it consumed, 0 when no integer starts there.
            // Example: "2 3 7 1 2 3 4 5 6" yields 2, 3 and 7 with offset 5; six values then need
            // at least six of the 12 remaining characters.
            const int32_t consumed = KrScanInt32(characters + offset, *field);
            if (consumed == 0)
                KR_RAISE(KrErrFormatErr);
            offset += consumed;
        }
        CheckShape(rows, columns);
    }
    // Every number takes at least one character: a shape that the rest of the text cannot
    // fill fails before the matrix is resized.
    if (int64_t(rows) * columns > length - offset)
        KR_RAISE(KrErrFormatErr);
    if (!keepShape)
    {
        SetSize(rows, columns);
        SetType(tag);
    }
    // With keepShape nothing was resized, so the record may still be shared with copies.
    MakeExclusive();
    const size_t valueCount = size_t(rows) * size_t(columns); // row after row, as stored
    for (size_t i = 0; i < valueCount; ++i)
    {
        double value = 0.0;
        // The offset < length test stops scanning at the end of the text, so a value the text
        // cannot supply raises KrFormatErr.
        const int32_t consumed = offset < length ? KrScanFloat(characters + offset, value) : 0;
        if (consumed == 0)
            KR_RAISE(KrErrFormatErr);
        block->Values()[i] = value;
        offset += consumed;
    }
}

KrVector KrMatrix::GetColumnVector(int32_t column) const
{
    if (block == nullptr || column < 0 || column >= block->columns)
        KR_RAISE(KrErrIndexError);
    // The vector takes its size and tag from the record; entry r comes from offset r * columns +
    // column.
    KrVector v(block->rows, block->type);
    for (int32_t r = 0; r < block->rows; ++r)
        v.At(r) = block->Values()[Offset(r, column)];
    return v;
}

void KrMatrix::SetRow(int32_t row, const KrVector& v)
{
    // All checks run before MakeExclusive, so a rejected call leaves a shared record shared.
    if (block == nullptr || row < 0 || row >= block->rows || v.GetSize() != block->columns)
        KR_RAISE(KrErrIndexError);
    MakeExclusive();
    for (int32_t c = 0; c < block->columns; ++c)
        block->Values()[Offset(row, c)] = v.Data()[c];
}

void KrMatrix::SetColumn(int32_t column, const KrVector& v)
{
    if (block == nullptr || column < 0 || column >= block->columns || v.GetSize() != block->rows)
        KR_RAISE(KrErrIndexError);
    MakeExclusive();
    for (int32_t r = 0; r < block->rows; ++r)
        block->Values()[Offset(r, column)] = v.Data()[r];
}

void KrMatrix::SetProduct(const KrMatrix& a, const KrMatrix& b)
{
    // Qualified calls: both are ours, no need to go through the table.
    const int32_t inner = a.KrMatrix::GetColumns();
    if (inner != b.KrMatrix::GetRows())
        KR_RAISE(KrErrDimMismatch);
    const int32_t rows = a.KrMatrix::GetRows();
    const int32_t columns = b.KrMatrix::GetColumns();
    const int32_t tag = a.KrMatrix::GetType();
    // The shape is checked before any record is allocated.
    CheckShape(rows, columns);
    // An unshared record of the right shape that is neither factor's takes the product in place.
    const bool inPlace = block != nullptr && block != a.block && block != b.block && block->refCount == 1 &&
                         block->rows == rows && block->columns == columns;
    // A fresh record means a factor that is this matrix keeps being read from its old record until
    // Replace swaps the product in at the end.
    KrMatrixBlock* target = inPlace ? block : KrMatrixBlock::Acquire(rows, columns, tag, nullptr);
    // An in-place record keeps its memory but takes a's tag, as a fresh one does.
    target->type = tag;
    // The target is never a factor's record.
    double* __restrict out = target->Values();
    const double* __restrict aValues = a.Data();
    const double* __restrict bValues = b.Data();
    for (int32_t r = 0; r < rows; ++r)
    {
        const double* aRow = aValues + size_t(r) * inner;
        double* outRow = out + size_t(r) * columns;
        // Example: with inner 3, outRow[c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] *
        // b[2][c], the same sum the general loop builds, b's row k starting at k * columns.
        if (inner == kColorChannels) // the common case, spelled out so the sums run side by side
        {
            for (int32_t c = 0; c < columns; ++c)
                outRow[c] = aRow[0] * bValues[c] + aRow[1] * bValues[columns + c] + aRow[2] * bValues[2 * columns + c];
            continue;
        }
        for (int32_t c = 0; c < columns; ++c)
        {
            double sum = 0.0;
            for (int32_t k = 0; k < inner; ++k)
                sum += aRow[k] * bValues[size_t(k) * columns + c];
            outRow[c] = sum;
        }
    }
    // An in-place product already sits in this matrix's record.
    if (!inPlace)
        Replace(target);
}
