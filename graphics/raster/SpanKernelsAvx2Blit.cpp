// The AVX2 blit kernels (BlitRule), in a source of their own beside the converters' span kernels. Built with GCC
// on x86-64 alone; elsewhere the source is empty.
#include "graphics/raster/SpanKernels.h"

#include <cstddef>
#include <cstdint>
#include <utility>

#if defined(__GNUC__) && !defined(__clang__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>

#pragma GCC push_options
#pragma GCC target("avx2")
#define RASTER_SPAN_AVX2 1
#define RASTER_SPAN_NAMESPACE Avx2Span
#include "graphics/raster/VectorSpan.h"
// After the lanes it is written over.
#include "graphics/raster/VectorBlit.h"
#pragma GCC pop_options

namespace Raster::Detail {

void FillAvx2BlitKernels(SpanKernelTable& table)
{
    // Filled outside the target switch: std::array's members must not be compiled for another instruction set.
    [&]<std::size_t... kRule>(std::index_sequence<kRule...>)
    {
        ((table.blits[kRule] = &Avx2Span::BlitKernelOf<static_cast<BlitRule>(kRule)>), ...);
    }
    (std::make_index_sequence<kBlitRuleCount>{});
}

} // namespace Raster::Detail
#endif
