// The AVX2 blit kernels (BlitRule), in a source of their own beside the converters' span kernels. Built with GCC
// on x86-64 alone; elsewhere the source is empty.
#include "graphics/raster/SpanKernels.h"

#include <cstddef>
#include <cstdint>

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
    table.blits[static_cast<std::size_t>(BlitRule::Opaque)] = &Avx2Span::BlitKernelOf<BlitRule::Opaque>;
    table.blits[static_cast<std::size_t>(BlitRule::Over)] = &Avx2Span::BlitKernelOf<BlitRule::Over>;
    table.blits[static_cast<std::size_t>(BlitRule::OverGrey)] = &Avx2Span::BlitKernelOf<BlitRule::OverGrey>;
    table.blits[static_cast<std::size_t>(BlitRule::OverTinted)] = &Avx2Span::BlitKernelOf<BlitRule::OverTinted>;
    table.blits[static_cast<std::size_t>(BlitRule::Add)] = &Avx2Span::BlitKernelOf<BlitRule::Add>;
    table.blits[static_cast<std::size_t>(BlitRule::AddKeyed)] = &Avx2Span::BlitKernelOf<BlitRule::AddKeyed>;
}

} // namespace Raster::Detail
#endif
