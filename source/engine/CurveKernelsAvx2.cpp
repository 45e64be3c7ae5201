// Built with AVX2 and FMA enabled; reached only through CurveKernels::of, which checks
// the processor first.
#include "engine/CurveKernelTable.h"

#if ! defined(__AVX2__) || ! defined(__FMA__)
    #error "this file is compiled with -mavx2 -mfma"
#endif

namespace zr::detail
{
const CurveKernels avx2Kernels = kernels::table (SimdPath::avx2);
} // namespace zr::detail
