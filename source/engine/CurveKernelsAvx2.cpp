// Built with AVX2 and FMA enabled, eight lanes to a register (ZR_SIMD_LANES=8: the
// values are contiguous, so four stereo frames or eight mono ones at a time, each lane
// taking the same steps as on SSE2), multiply-adds fused only where the curves ask (so
// Standard's band mix rounds step by step as on SSE2); reached only through
// CurveKernels::of, which asks the processor first. High's curves, which mix nothing,
// come from CurveKernelsAvx2High.cpp.
#include "engine/CurveKernelTable.h"

#if ! defined(__AVX2__) || ! defined(__FMA__)
    #error "this file is compiled with -mavx2 -mfma"
#endif

namespace zr::detail
{
const CurveKernels avx2Kernels { avx2HighCurves, kernels::standardBands (kernels::models), SimdPath::avx2 };
} // namespace zr::detail
