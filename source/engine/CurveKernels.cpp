/*
 * Builds the SSE2 table at compile time and picks between it and the AVX2 one by asking the
 * processor at run time.
 */
#include "engine/CurveKernelTable.h"

#include <cstdlib>
#include <string_view>

namespace zr
{
namespace
{
    constexpr CurveKernels sse2Kernels = kernels::table (SimdPath::sse2);
} // namespace

const CurveKernels& CurveKernels::baseline() noexcept { return sse2Kernels; }

const CurveKernels* CurveKernels::of (SimdPath path) noexcept
{
    if (path == SimdPath::sse2)
        return &sse2Kernels;
#if defined(ZR4_AVX2_KERNELS)
    // Both features are checked because the AVX2 loops are compiled with -mavx2 and -mfma and may
    // use either.
    if (__builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma"))
        return &detail::avx2Kernels;
#endif
    return nullptr;
}

const CurveKernels& CurveKernels::best() noexcept
{
    const char* forced = std::getenv ("ZR4_SIMD");
    // Only the exact text "sse2" forces the baseline; unset, "SSE2" or "avx2" all go on to
    // detection.
    if (forced != nullptr && std::string_view (forced) == "sse2")
        return sse2Kernels;
    const auto* avx2 = of (SimdPath::avx2);
    return avx2 != nullptr ? *avx2 : sse2Kernels;
}
} // namespace zr
