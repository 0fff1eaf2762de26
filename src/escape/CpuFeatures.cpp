/*
 * Answers from compiler builtins or raw CPUID, and false on any other target.
 */
#include "escape/CpuFeatures.h"

#if defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
#include <immintrin.h>
#include <intrin.h>
#endif

namespace escape {

bool CpuHasAvx2AndFma() {
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#elif defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
  int info[4];
  __cpuid(info, 0);
  // Leaf 0 gives the highest leaf; AVX2 is reported in leaf 7.
  if (info[0] < 7) return false;
  __cpuidex(info, 1, 0);
  const bool fma = info[2] & (1 << 12), osxsave = info[2] & (1 << 27);
  // _xgetbv faults without OSXSAVE, so that bit is tested first; 6 masks the XMM and YMM state
  // bits.
  if (!fma || !osxsave || (_xgetbv(0) & 6) != 6) return false;  // the OS saves ymm state
  __cpuidex(info, 7, 0);
  return info[1] & (1 << 5);
#else
  return false;
#endif
}

}  // namespace escape
