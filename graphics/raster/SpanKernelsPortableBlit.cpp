// The portable blit kernels (BlitRule), in a source of their own beside the converters' span kernels.
#include "graphics/raster/SpanKernels.h"

#include <cstddef>
#include <cstdint>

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
    table.blits[static_cast<std::size_t>(BlitRule::Opaque)] = &PortableSpan::BlitKernelOf<BlitRule::Opaque>;
    table.blits[static_cast<std::size_t>(BlitRule::Over)] = &PortableSpan::BlitKernelOf<BlitRule::Over>;
    table.blits[static_cast<std::size_t>(BlitRule::OverGrey)] = &PortableSpan::BlitKernelOf<BlitRule::OverGrey>;
    table.blits[static_cast<std::size_t>(BlitRule::OverTinted)] = &PortableSpan::BlitKernelOf<BlitRule::OverTinted>;
    table.blits[static_cast<std::size_t>(BlitRule::Add)] = &PortableSpan::BlitKernelOf<BlitRule::Add>;
    table.blits[static_cast<std::size_t>(BlitRule::AddKeyed)] = &PortableSpan::BlitKernelOf<BlitRule::AddKeyed>;
}

} // namespace Raster::Detail
