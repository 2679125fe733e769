#pragma once

// The tests of the AVX2 span kernels. Only g++ compiles those kernels, and every AVX2 processor draws with them:
// their suites are marked ILVANE_PLAIN_SUITE, so that the plain g++ build runs them; the sanitizer build, with
// clang, runs the portable kernels' suites.
#include "graphics/raster/SpanKernels.h"
#include "tests/SuiteLabels.h"

#include <gtest/gtest.h>

namespace SpanKernelTest {

/// Puts the AVX2 kernels in use, called from a fixture's SetUp: skips the test on a processor without AVX2 and in a
/// clang build (only g++ compiles them), and fails it where g++ built this program without them.
inline void UseAvx2Kernels()
{
#if defined(__x86_64__) || defined(__i386__)
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "this processor has no AVX2";
#if defined(__clang__)
    GTEST_SKIP() << "only g++ compiles the AVX2 kernels: the plain build runs their tests";
#else
    ASSERT_TRUE(Raster::SelectSpanKernels(Raster::SpanIsa::Avx2)) << "this g++ build compiled no AVX2 kernels";
#endif
#else
    GTEST_SKIP() << "AVX2 is an x86 instruction set";
#endif
}

/// Puts back the kernels drawing uses by default: AVX2 where the processor has them, else the portable ones.
inline void UseDefaultKernels()
{
    if (!Raster::SelectSpanKernels(Raster::SpanIsa::Avx2))
        Raster::SelectSpanKernels(Raster::SpanIsa::Portable);
}

/// A test on the AVX2 kernels, with the default ones put back after it.
class Avx2Kernels : public ::testing::Test {
protected:
    void SetUp() override { UseAvx2Kernels(); }
    void TearDown() override { UseDefaultKernels(); }
};

} // namespace SpanKernelTest
