// High's curves for AVX2 with FMA, eight lanes to a register, every multiply-add fused
// (in a namespace of their own, ZR_SIMD_BUILD, as the rounding differs from
// CurveKernelsAvx2.cpp's build).
#include "engine/CurveKernelTable.h"

#if ! defined(__AVX2__) || ! defined(__FMA__)
    #error "this file is compiled with -mavx2 -mfma"
#endif

namespace zr::detail
{
constexpr std::array<CurveKernels::HighCurve, numShapeModels> avx2HighCurves = kernels::highCurves (kernels::models);
} // namespace zr::detail
