#pragma once

// What the CPU has beyond the build's baseline, for the kernels that need
// it; compiled for the baseline, so that asking runs on any CPU.

namespace escape {

// x86-64: AVX2 and FMA, with the operating system saving the ymm registers.
bool CpuHasAvx2AndFma();

}  // namespace escape
