// The portable blit kernels (BlitRule), in a source of their own beside the converters' span kernels.
#include "graphics/raster/SpanKernels.h"

#include <cstddef>
#include <cstdint>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#define RASTER_SPAN_NAMESPACE PortableSpan
#include "graphics/raster/VectorSpan.h"
// After the lanes it is written over.
#include "graphics/raster/VectorBlit.h"

namespace Raster::Detail {

void FillPortableBlitKernels(SpanKernelTable& table)
{
    // Filled outside the target switch: std::array's members must not be compiled for another instruction set.
    [&]<std::size_t... kRule>(std::index_sequence<kRule...>)
    {
        ((table.blits[kRule] = &PortableSpan::BlitKernelOf<static_cast<BlitRule>(kRule)>), ...);
    }
    (std::make_index_sequence<kBlitRuleCount>{});
}

} // namespace Raster::Detail
