// A 3x3 matrix product through SetProduct (over the records) and through KrMatrix's checked
// Get and At, against the same product over plain arrays.
#include "KrMath/KrMatrix.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace
{
// kSize fixes every matrix at 3x3, so each product in every benchmark costs 3*3*3 = 27
// multiply-adds per iteration.
const int32_t kSize = 3;

// Fills row-major with base + r*3 + c, so Filled(1.0) holds 1..9 and Filled(0.5) holds 0.5..8.5.
// These are the same values ProductPlainLoop writes, so all three benchmarks compute one product.
KrMatrix Filled(double base)
{
    KrMatrix m(kSize, kSize);
    for (int32_t r = 0; r < kSize; ++r)
        for (int32_t c = 0; c < kSize; ++c)
            m.At(r, c) = base + r * kSize + c;
    return m;
}

// Runs multiply(a, b, product) on two filled matrices.
template <class Multiply>
void RunKr(benchmark::State& state, Multiply multiply)
{
    // The operands and the product are built before the timed loop, so only the multiplication is
    // measured, not construction or filling.
    const KrMatrix a = Filled(1.0);
    const KrMatrix b = Filled(0.5);
    KrMatrix product(kSize, kSize);
    for (auto _ : state)
    {
        // Passing the addresses keeps the compiler from treating a and b as known constants and
        // folding the product out of the loop.
        benchmark::DoNotOptimize(&a);
        benchmark::DoNotOptimize(&b);
        multiply(a, b, product);
        // Marking the result as used and clobbering memory forces every write to product to happen
        // each iteration.
        benchmark::DoNotOptimize(product.Data());
        benchmark::ClobberMemory();
    }
}

void SetProductKrMatrix(benchmark::State& state)
{
    RunKr(state, [](const KrMatrix& a, const KrMatrix& b, KrMatrix& product) { product.SetProduct(a, b); });
}

void GetAtProductKrMatrix(benchmark::State& state)
{
    // This is the same triple loop as ProductPlainLoop, but each read goes through Get and each
    // write through At. The time gap between the two is the cost of those accessors.
    RunKr(state, [](const KrMatrix& a, const KrMatrix& b, KrMatrix& product) {
        for (int32_t r = 0; r < kSize; ++r)
        {
            for (int32_t c = 0; c < kSize; ++c)
            {
                double sum = 0.0;
                for (int32_t k = 0; k < kSize; ++k)
                    sum += a.Get(r, k) * b.Get(k, c);
                product.At(r, c) = sum;
            }
        }
    });
}

void ProductPlainLoop(benchmark::State& state)
{
    // Stack arrays hold the same values as Filled, with no object or accessor between the loop and
    // the data.
    double a[kSize][kSize];
    double b[kSize][kSize];
    double product[kSize][kSize];
    for (int32_t r = 0; r < kSize; ++r)
        for (int32_t c = 0; c < kSize; ++c)
        {
            a[r][c] = 1.0 + r * kSize + c;
            b[r][c] = 0.5 + r * kSize + c;
        }
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        for (int32_t r = 0; r < kSize; ++r)
        {
            for (int32_t c = 0; c < kSize; ++c)
            {
                double sum = 0.0;
                for (int32_t k = 0; k < kSize; ++k)
                    sum += a[r][k] * b[k][c];
                product[r][c] = sum;
            }
        }
        benchmark::DoNotOptimize(product);
        benchmark::ClobberMemory();
    }
}
}

BENCHMARK(SetProductKrMatrix);
BENCHMARK(GetAtProductKrMatrix);
BENCHMARK(ProductPlainLoop);
