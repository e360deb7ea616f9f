/*
 * Tests KrMatrix, a matrix of doubles with an integer type tag, whose copies share one record
 * until a write gives the writer its own. Elements flattens a matrix row by row and MakeMatrix
 * fills one from row-major values, so each check compares a whole matrix as one list. The tests
 * cover shape checks, indexing, copy sharing, resizing, and assigning through the KrMatrixData
 * interface, with ForeignMatrix as another implementation. They also cover column and row vectors,
 * the text form with its "rows columns tag" header, and matrix products.
 */
#include "KrMath/KrMatrix.h"

#include "../KrCore/KrExpectError.h"
#include "KrMathTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
using Values = std::vector<double>;

// Every element, row after row.
Values Elements(const KrMatrix& m)
{
    // Row by row, so a 2×3 matrix gives (0,0), (0,1), (0,2), then (1,0) and so on.
    Values elements;
    for (int32_t r = 0; r < m.GetRows(); ++r)
    {
        for (int32_t c = 0; c < m.GetColumns(); ++c)
            elements.push_back(m.Get(r, c));
    }
    return elements;
}

// Value r*columns+c fills (r, c); values.at throws std::out_of_range if the list is too short for
// the shape.
KrMatrix MakeMatrix(int32_t rows, int32_t columns, const Values& values, int32_t tag = 0)
{
    KrMatrix m(rows, columns, tag);
    for (int32_t r = 0; r < rows; ++r)
    {
        for (int32_t c = 0; c < columns; ++c)
            m.At(r, c) = values.at(size_t(r * columns + c));
    }
    return m;
}

TEST(KrMatrixTest, DefaultMatrixIsEmpty)
{
    KrMatrix m;
    EXPECT_EQ(m.GetRows(), 0);
    EXPECT_EQ(m.GetColumns(), 0);
    EXPECT_EQ(m.GetType(), 0);
    // Get, At and GetColumnVector all check indexes, so even (0,0) raises on an empty matrix.
    EXPECT_RAISES(m.Get(0, 0), KrErrIndexError);
    EXPECT_RAISES(m.At(0, 0), KrErrIndexError);
    EXPECT_RAISES(m.GetColumnVector(0), KrErrIndexError);
    // The text starts with rows, columns and tag, each followed by a space; with no elements
    // nothing follows.
    EXPECT_EQ(m.ToText(), KrString("0 0 0 "));
    m.SetSize(0, 0);
    EXPECT_EQ(m.ToText(), KrString("0 0 0 "));
}

TEST(KrMatrixTest, ConstructionGivesShapeTagAndZeros)
{
    const KrMatrix m(2, 3, kTagRGB);
    EXPECT_EQ(m.GetRows(), 2);
    EXPECT_EQ(m.GetColumns(), 3);
    EXPECT_EQ(m.GetType(), kTagRGB);
    EXPECT_EQ(Elements(m), Values(6, 0.0));
    const KrMatrix tagOnly(0, 0, 5);
    EXPECT_EQ(tagOnly.GetType(), 5);
}

TEST(KrMatrixTest, NegativeAndOversizedShapesRaise)
{
    // The shapes are negative sizes, plus 65536×65536 (2^32 elements) and INT32_MAX×2, whose
    // element counts pass INT32_MAX. All of them raise KrErrIndexError.
    const std::pair<int32_t, int32_t> shapes[] = {{-1, 2}, {2, -1}, {-3, -3}, {65536, 65536}, {INT32_MAX, 2}};
    for (const auto& shape : shapes)
    {
        EXPECT_RAISES(KrMatrix(shape.first, shape.second), KrErrIndexError) << shape.first << "x" << shape.second;
        KrMatrix m = MakeMatrix(1, 2, {1, 2});
        EXPECT_RAISES(m.SetSize(shape.first, shape.second), KrErrIndexError) << shape.first << "x" << shape.second;
        // A refused SetSize or Assign leaves the old elements as they were.
        EXPECT_EQ(Elements(m), Values({1, 2}));
        EXPECT_RAISES(m.Assign(ForeignMatrix(shape.first, shape.second, 0, {})), KrErrIndexError);
        EXPECT_EQ(Elements(m), Values({1, 2}));
    }
    KrMatrix m = MakeMatrix(1, 1, {4});
    // A negative shape in a text header raises the index error, not a format error, and leaves the
    // matrix unchanged.
    EXPECT_RAISES(m.FromText("-1 2 0 1 2"), KrErrIndexError);
    EXPECT_EQ(Elements(m), Values({4}));
}

TEST(KrMatrixTest, GetAndAtCheckBothIndexes)
{
    KrMatrix m(2, 3);
    const std::pair<int32_t, int32_t> bad[] = {{-1, 0}, {0, -1}, {2, 0}, {0, 3}, {2, 3}};
    for (const auto& index : bad)
    {
        EXPECT_RAISES(m.Get(index.first, index.second), KrErrIndexError) << index.first << "," << index.second;
        EXPECT_RAISES(m.At(index.first, index.second), KrErrIndexError) << index.first << "," << index.second;
    }
    m.At(1, 2) = 7.0;
    EXPECT_EQ(m.Get(1, 2), 7.0);
    EXPECT_EQ(Elements(m), Values({0, 0, 0, 0, 0, 7}));
}

TEST(KrMatrixTest, WritesThroughACopyLeaveTheOriginalAlone)
{
    const std::vector<std::pair<const char*, std::function<void(KrMatrix&)>>> writers = {
        {"At", [](KrMatrix& m) { m.At(1, 1) = 100.0; }},
        {"SetType", [](KrMatrix& m) { m.SetType(9); }},
        {"SetRow", [](KrMatrix& m) { m.SetRow(0, MakeVector({7, 8})); }},
        {"SetColumn", [](KrMatrix& m) { m.SetColumn(1, MakeVector({7, 8})); }},
        {"FromText", [](KrMatrix& m) { m.FromText("9 8 7 6", true); }},
        {"SetSize", [](KrMatrix& m) { m.SetSize(3, 3); }},
        {"Assign", [](KrMatrix& m) { m.Assign(ForeignMatrix(1, 1, 0, {5})); }},
    };
    for (const auto& writer : writers)
    {
        const KrMatrix original = MakeMatrix(2, 2, {1, 2, 3, 4}, kTagRGB);
        KrMatrix copy(original);
        // A copy shares the original's record, so Data() gives the same pointer until one of them
        // is written.
        ASSERT_EQ(copy.Data(), original.Data()) << "copies share one record";
        writer.second(copy);
        EXPECT_EQ(Elements(original), Values({1, 2, 3, 4})) << writer.first;
        EXPECT_EQ(original.GetType(), kTagRGB) << writer.first;
        // Each writer moves the copy onto its own record and changes it, while the original keeps
        // its values and tag.
        EXPECT_NE(copy.Data(), original.Data()) << writer.first;
        EXPECT_FALSE(Elements(copy) == Elements(original) && copy.GetType() == original.GetType()) << writer.first;
    }
}

TEST(KrMatrixTest, SetSizeKeepsTheOverlappingElements)
{
    KrMatrix m = MakeMatrix(2, 3, {1, 2, 3, 4, 5, 6}, kTagRGB);
    m.SetSize(3, 2);
    // Overlapping rows and columns keep their values. 2×3 {1..6} to 3×2 keeps 1, 2 and 4, 5, and
    // the new row is zero; then 1×4 keeps 1, 2 and pads with zeros.
    EXPECT_EQ(Elements(m), Values({1, 2, 4, 5, 0, 0}));
    EXPECT_EQ(m.GetType(), kTagRGB);
    m.SetSize(1, 4);
    EXPECT_EQ(Elements(m), Values({1, 2, 0, 0}));
    m.SetSize(0, 4);
    EXPECT_EQ(m.GetRows(), 0);
    // Resizing keeps the tag, even down to no rows.
    EXPECT_EQ(m.GetType(), kTagRGB);

    const KrMatrix shared = MakeMatrix(1, 2, {1, 2});
    KrMatrix copy(shared);
    copy.SetSize(1, 2); // the same shape changes nothing
    // Since the shape did not change, the copy was not moved off the shared record either.
    EXPECT_EQ(copy.Data(), shared.Data());
    KrMatrix fresh;
    fresh.SetSize(2, 1);
    EXPECT_EQ(Elements(fresh), Values({0, 0}));
}

TEST(KrMatrixTest, AssignCopiesEveryElementThroughTheInterface)
{
    const ForeignMatrix source(3, 2, kTagRGB, {1, 2, 3, 4, 5, 6});
    KrMatrix m = MakeMatrix(1, 1, {9});
    // Assign takes shape, tag and every element from any KrMatrixData, replacing the 1×1 matrix.
    m.Assign(source);
    EXPECT_EQ(m.GetRows(), 3);
    EXPECT_EQ(m.GetColumns(), 2);
    EXPECT_EQ(m.GetType(), kTagRGB);
    EXPECT_EQ(Elements(m), Values({1, 2, 3, 4, 5, 6}));
    const KrMatrixData& asData = source;
    EXPECT_EQ(Elements(KrMatrix(asData)), Values({1, 2, 3, 4, 5, 6}));

    KrMatrix self = MakeMatrix(1, 2, {1, 2});
    // Assigning a matrix to itself keeps its values.
    self.Assign(self);
    EXPECT_EQ(Elements(self), Values({1, 2}));

    ForeignMatrix back(0, 0, 0, {});
    back.Assign(m);
    // Assign works the other way too; (2,1) is the last element, 6, of the 3×2 matrix.
    EXPECT_EQ(back.Get(2, 1), 6.0);
}

TEST(KrMatrixTest, ColumnVectorsCarryTheTag)
{
    const KrMatrix m = MakeMatrix(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}, kTagRGB);
    // The column vector takes the matrix's tag; column 2 of 1..9 is 3, 6, 9.
    const KrVector third = m.GetColumnVector(2);
    EXPECT_EQ(Elements(third), Values({3, 6, 9}));
    EXPECT_EQ(third.GetType(), kTagRGB);
    EXPECT_RAISES(m.GetColumnVector(3), KrErrIndexError);
    EXPECT_RAISES(m.GetColumnVector(-1), KrErrIndexError);
    // The column index is checked against the columns only, so a matrix with no rows gives an
    // empty vector.
    EXPECT_EQ(KrMatrix(0, 2).GetColumnVector(1).GetSize(), 0);
}

TEST(KrMatrixTest, SetRowAndSetColumnNeedVectorsThatFit)
{
    KrMatrix m(2, 3);
    m.SetRow(1, MakeVector({4, 5, 6}));
    m.SetColumn(0, MakeVector({7, 8}));
    EXPECT_EQ(Elements(m), Values({7, 0, 0, 8, 5, 6}));

    // A row vector must have exactly as many elements as there are columns, and a column vector as
    // many as there are rows. The index must also be in range, and failures leave the matrix
    // unchanged.
    EXPECT_RAISES(m.SetRow(1, MakeVector({1, 2})), KrErrIndexError);
    EXPECT_RAISES(m.SetRow(2, MakeVector({1, 2, 3})), KrErrIndexError);
    EXPECT_RAISES(m.SetRow(-1, MakeVector({1, 2, 3})), KrErrIndexError);
    EXPECT_RAISES(m.SetColumn(0, MakeVector({1, 2, 3})), KrErrIndexError);
    EXPECT_RAISES(m.SetColumn(3, MakeVector({1, 2})), KrErrIndexError);
    EXPECT_RAISES(KrMatrix().SetRow(0, KrVector()), KrErrIndexError);
    EXPECT_EQ(Elements(m), Values({7, 0, 0, 8, 5, 6}));
}

TEST(KrMatrixTest, SetTypeWithoutARecordMakesAnEmptyTaggedOne)
{
    KrMatrix m;
    // Setting a tag on an empty matrix makes an empty record holding it, and ToText prints the tag
    // as a decimal integer.
    m.SetType(kTagRGB);
    EXPECT_EQ(m.GetType(), kTagRGB);
    EXPECT_EQ(m.GetRows(), 0);
    EXPECT_EQ(m.ToText(), KrString("0 0 1380401696 "));
}

TEST(KrMatrixTest, ToTextPrintsHeaderAndRows)
{
    const KrMatrix identity = MakeMatrix(2, 2, {1, 0, 0, 1});
    EXPECT_EQ(identity.ToText(), KrString("2 2 0 1.000000 0.000000 0.000000 1.000000 "));
    // With the second argument true, the header is left out.
    EXPECT_EQ(identity.ToText(nullptr, true), KrString("1.000000 0.000000 0.000000 1.000000 "));
    // A given format replaces the default for every element, and the header still shows the
    // negative tag -7.
    EXPECT_EQ(MakeMatrix(1, 2, {0.5, -2}, -7).ToText("%g,"), KrString("1 2 -7 0.5,-2,"));
    const KrString huge = MakeMatrix(1, 1, {1e300}).ToText(nullptr, true);
    // In the default six-decimal form, 1e300 prints 301 digits before the point, then 7 for the
    // point and six decimals, then a trailing space: 309 characters.
    EXPECT_EQ(huge.Length(), 301 + 7 + 1);
}

TEST(KrMatrixTest, TextRoundTripsWithAndWithoutHeader)
{
    const KrMatrix matrices[] = {MakeMatrix(2, 3, {0.25, -1, 3, 4.5, 1e-3, 6}, kTagRGB), MakeMatrix(1, 1, {7}, -2),
                                 MakeMatrix(3, 1, {1, 2, 3})};
    for (const KrMatrix& m : matrices)
    {
        KrMatrix withHeader;
        withHeader.FromText(m.ToText());
        EXPECT_EQ(withHeader.GetRows(), m.GetRows());
        EXPECT_EQ(withHeader.GetColumns(), m.GetColumns());
        EXPECT_EQ(withHeader.GetType(), m.GetType());
        KrMatrix keptShape(m.GetRows(), m.GetColumns(), 11);
        // Without the header, FromText with keepShape true fills the existing shape and keeps its
        // tag 11.
        keptShape.FromText(m.ToText(nullptr, true), true);
        EXPECT_EQ(keptShape.GetType(), 11);
        for (const KrMatrix* back : {&withHeader, &keptShape})
        {
            const Values expected = Elements(m);
            const Values got = Elements(*back);
            ASSERT_EQ(got.size(), expected.size());
            for (size_t i = 0; i < got.size(); ++i)
                EXPECT_EQ(got[i], static_cast<double>(static_cast<float>(expected[i]))) << m.ToText().Text();
        }
    }
}

TEST(KrMatrixTest, FromTextReadsHeaderAndValues)
{
    KrMatrix m;
    m.FromText("2 3 0 1 2 3 4 5 6");
    EXPECT_EQ(Elements(m.GetColumnVector(0)), Values({1, 4}));
    EXPECT_EQ(Elements(m), Values({1, 2, 3, 4, 5, 6}));
    // Spaces, newlines and tabs all separate numbers, and words after the last needed value are
    // ignored; 0.1 comes back as 0.1f.
    m.FromText("  1\n2 1380401696\t0.1 2.5 trailing words");
    EXPECT_EQ(m.GetType(), kTagRGB);
    EXPECT_EQ(Elements(m), Values({static_cast<double>(0.1f), 2.5}));

    KrMatrix square = MakeMatrix(2, 2, {0, 0, 0, 0}, 4);
    square.FromText("9 8 7 6", true);
    EXPECT_EQ(Elements(square), Values({9, 8, 7, 6}));
    EXPECT_EQ(square.GetType(), 4);
}

struct TextFailure
{
    const char* text;
    bool keepShape;
};

TEST(KrMatrixTest, FromTextFailuresRaiseFormatErr)
{
    // Too few values, non-numbers, an empty text or a header alone all raise KrErrFormatErr, with
    // and without the header.
    const TextFailure cases[] = {
        {"2 3 0 1 2 3 4 5", false}, {"x", false},        {"", false},       {"2 3", false},
        {"2 x 0 1 2 3 4 5 6", false}, {"1 2 0 1 y", false}, {"1 1 0    ", false}, {"9 8 7", true},
        {"9 x 7 6", true},          {"", true},
        {"30000 30000 0 1 2 3", false}, // a shape the text cannot fill is refused before resizing
    };
    for (const TextFailure& c : cases)
    {
        KrMatrix m = MakeMatrix(2, 2, {1, 2, 3, 4});
        EXPECT_RAISES(m.FromText(c.text, c.keepShape), KrErrFormatErr) << '"' << c.text << '"';
    }
    KrMatrix big = MakeMatrix(1, 1, {5});
    // The header asks for 900 million values and the text holds three, so it is refused, and the
    // 1×1 matrix keeps 5.
    EXPECT_RAISES(big.FromText("30000 30000 0 1 2 3"), KrErrFormatErr);
    EXPECT_EQ(Elements(big), Values({5}));
}

TEST(KrMatrixTest, ShapesWithoutValuesCostNothing)
{
    KrMatrix m;
    // INT32_MAX rows with zero columns hold no elements, so the header alone is complete, and no
    // values need storing.
    m.FromText("2147483647 0 4");
    EXPECT_EQ(m.GetRows(), INT32_MAX);
    EXPECT_EQ(m.GetColumns(), 0);
    EXPECT_EQ(m.GetType(), 4);
    KrMatrix copy;
    copy.Assign(m);
    EXPECT_EQ(copy.GetRows(), INT32_MAX);
    EXPECT_EQ(copy.ToText(), KrString("2147483647 0 4 "));
}

TEST(KrMatrixTest, FromTextKeepsWhatItStoredBeforeAFailure)
{
    KrMatrix m;
    EXPECT_RAISES(m.FromText("2 3 0 1 2 3 4 5"), KrErrFormatErr);
    // The header sized the matrix to 2×3, and five values were stored before the sixth was missed,
    // so the last element stays 0.
    EXPECT_EQ(Elements(m), Values({1, 2, 3, 4, 5, 0}));
}
}

TEST(KrMatrixTest, SetProductMultipliesRowsByColumns)
{
    const KrMatrix a = MakeMatrix(2, 3, {1, 2, 3, 4, 5, 6}, kTagRGB);
    const KrMatrix b = MakeMatrix(3, 2, {7, 8, 9, 10, 11, 12});
    struct Case
    {
        const char* name;
        KrMatrix target;
    };
    // The target starts empty, of the right shape, of another shape, and sharing a's record.
    Case cases[] = {
        {"empty", KrMatrix()},
        {"right shape", KrMatrix(2, 2)},
        {"other shape", MakeMatrix(1, 3, {1, 1, 1})},
        {"shared record", a},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.target.SetProduct(a, b);
        EXPECT_EQ(c.target.GetRows(), 2);
        EXPECT_EQ(c.target.GetColumns(), 2);
        EXPECT_EQ(c.target.GetType(), kTagRGB);
        // Row by column: 1·7+2·9+3·11 = 58, 1·8+2·10+3·12 = 64, 4·7+5·9+6·11 = 139 and
        // 4·8+5·10+6·12 = 154. The tag comes from a, since b's is 0.
        EXPECT_EQ(Elements(c.target), Values({58, 64, 139, 154}));
    }
    // Writing into a target that shared a's record left a unchanged.
    EXPECT_EQ(Elements(a), Values({1, 2, 3, 4, 5, 6})) << "a factor stays as it was";
}

TEST(KrMatrixTest, SetProductMayOverwriteAFactor)
{
    KrMatrix m = MakeMatrix(2, 2, {1, 2, 3, 4});
    // The target is both factors and the result is still right: [1 2; 3 4] squared is [7 10; 15
    // 22].
    m.SetProduct(m, m);
    EXPECT_EQ(Elements(m), Values({7, 10, 15, 22}));
    const KrMatrix square = MakeMatrix(2, 2, {0, 1, 1, 0});
    m.SetProduct(square, m);
    // Multiplying by the swap matrix on the left exchanges the rows, giving 15, 22, 7, 10.
    EXPECT_EQ(Elements(m), Values({15, 22, 7, 10}));
}

TEST(KrMatrixTest, SetProductNeedsMatchingInnerSizes)
{
    KrMatrix m = MakeMatrix(1, 1, {5});
    // A 2×3 times a 2×3 has inner sizes 3 and 2, so it raises KrErrDimMismatch and leaves m as it
    // was.
    EXPECT_RAISES(m.SetProduct(KrMatrix(2, 3), KrMatrix(2, 3)), KrErrDimMismatch);
    EXPECT_EQ(Elements(m), Values({5}));
}
