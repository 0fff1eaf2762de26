#include "escape/EscapeCounts.h"

#include <cmath>

// The picture must be the exact IEEE double result of the arithmetic as
// written; these settings would change single pixels.
#if defined(__FAST_MATH__)
#error "Build without -ffast-math: it changes the picture."
#endif
#if defined(__FLT_EVAL_METHOD__) && __FLT_EVAL_METHOD__ != 0
#error "Build with SSE2 double arithmetic (-msse2 -mfpmath=sse), not the x87 unit."
#endif

namespace escape {

// Each vector kernel's table, in its own file; KernelList.inc is written by
// the build from its list of kernels: TESSAL2_KERNEL(Sse2) and so on.
#define TESSAL2_KERNEL(Name) extern const Kernel k##Name;
#include "escape/KernelList.inc"
#undef TESSAL2_KERNEL

namespace {

// The straightforward loop, with the program's complex arithmetic.
void CountScalar(const double* re, const double* im, int rows, double cr, double ci,
                 std::uint16_t* counts, const Trap* /*trap*/) {
  const CComplex c(cr, ci);
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < kColumns; ++col)
      counts[col + kColumns * row] = static_cast<std::uint16_t>(Steps({re[col], im[row]}, c));
  }
}

constexpr Kernel kScalar = {"scalar", 1, kEveryCpu, CountScalar, nullptr, nullptr};

}  // namespace

Isa Scalar() { return &kScalar; }

const std::vector<Isa>& Kernels() {
  static const std::vector<Isa> kernels = {
      &kScalar,
#define TESSAL2_KERNEL(Name) &k##Name,
#include "escape/KernelList.inc"
#undef TESSAL2_KERNEL
  };
  return kernels;
}

void PhasePoints(const View& view, int phaseX, int phaseY, double* re, double* im) {
  for (int col = 0; col < kColumns; ++col) re[col] = view.Re(phaseX + 8 * col);
  for (int row = 0; row < kRows; ++row) im[row] = view.Im(phaseY + 8 * row);
}

const char* Name(Isa isa) { return isa->name; }

bool Supported(Isa isa) { return isa->cpuHasIt == nullptr || isa->cpuHasIt(); }

Isa Best() {
  static const Isa best = [] {
    Isa fastest = Scalar();
    for (const Isa isa : Kernels())
      if (Supported(isa)) fastest = isa;
    return fastest;
  }();
  return best;
}

void Count(Isa isa, const double* re, const double* im, double cr, double ci, std::uint16_t* counts,
           int rows, const Trap* trap) {
  // The vector kernels rely on escape being final, which holds for |c| <= 8.
  // Only a drag reaches c beyond these bounds (a pointer more than a window's
  // size outside the window), and there the scalar loop does.
  if (!(std::fabs(cr) <= 6 && std::fabs(ci) <= 5)) isa = Scalar();
  // They also skip the test of z_0, which every point of the window passes
  // (|z_0|^2 <= 6.25).  Rounding is monotonic, so if the largest squares sum
  // to at most 16, every point's rounded test passes; other points (or a
  // NaN) are counted by the loop.
  const auto larger = [](double square, double v) { return v * v <= square ? square : v * v; };
  double re2 = 0, im2 = 0;
  for (int col = 0; col < kColumns; ++col) re2 = larger(re2, re[col]);
  for (int row = 0; row < rows; ++row) im2 = larger(im2, im[row]);
  if (!(re2 + im2 <= 16)) isa = Scalar();
  isa->count(re, im, rows, cr, ci, counts, trap);
}

int Lanes(Isa isa) { return isa->lanes; }

int SameIterates(Isa isa, const double* re, const double* im, const double* re0,
                 const double* im0) {
  return isa->sameIterates == nullptr ? 0 : isa->sameIterates(re, im, re0, im0);
}

int InTrap(Isa isa, const double* re, const double* im, const Trap& trap) {
  return isa->inTrap == nullptr ? 0 : isa->inTrap(re, im, trap);
}

}  // namespace escape
