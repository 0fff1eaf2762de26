#pragma once

// Escape-time counts of one render pass: the 80 x 60 pixels of one phase,
// or its first rows, each iterated z -> z * z + c from its plane point
// until its squared magnitude exceeds 16 (or is NaN), at most 256 steps.
//
// One function per instruction set, all giving bit-identical counts: the
// vector ones perform exactly the IEEE double operations of the scalar loop,
// lane by lane.  Inputs are the plane coordinates of the phase's 80 columns
// and 60 rows; counts[column + 80 * row] receives each pixel's steps.

#include <cstdint>
#include <vector>

#include "escape/Complex.h"
#include "escape/Trap.h"
#include "escape/View.h"

namespace escape {

constexpr int kColumns = 80;
constexpr int kRows = 60;
constexpr int kPixels = kColumns * kRows;

// One escape-count kernel: the scalar loop, or a vector one in a file of
// its own compiled for its instruction set, all giving bit-identical counts.
// The kernels a build has are listed once, in src/CMakeLists.txt; the
// dispatch, the tests and the benchmarks take them from Kernels().
struct Kernel {
  const char* name;  // as the tests and benchmarks print it: "sse2"
  int lanes;         // doubles a vector
  // Whether this CPU runs it; kEveryCpu (null) for every CPU of the target.
  bool (*cpuHasIt)();
  // With a trap (FindTrap's, for this c), a vector kernel gives a lane that
  // enters it 256 at once; the scalar loop ignores it.  A vector kernel is
  // only valid for |c| <= 8 (see EscapeCountsSimd.inl) and points that
  // start inside, |z_0|^2 <= 16 (Count checks both).
  void (*count)(const double* re, const double* im, int rows, double cr, double ci,
                std::uint16_t* counts, const Trap* trap);
  // For the tests, over `lanes` lanes: bit j set where re[j] == re0[j] and
  // im[j] == im0[j] (the comparison of iterates), and where (re[j], im[j])
  // passes the trap's test.  Null for the scalar loop.
  int (*sameIterates)(const double* re, const double* im, const double* re0, const double* im0);
  int (*inTrap)(const double* re, const double* im, const Trap& trap);
};

// A kernel's CPU check where the target's baseline is all it needs.
constexpr bool (*kEveryCpu)() = nullptr;

// A kernel, as the rest of the program names one.
using Isa = const Kernel*;

// The scalar loop, which every build has.
Isa Scalar();
// Every kernel this build has, the scalar loop first, then from the slowest
// to the fastest; some may need what this CPU lacks (Supported).
const std::vector<Isa>& Kernels();

// The plane coordinates of phase (phaseX, phaseY) of a view (the whole
// window's by default): re of its 80 columns and im of its 60 rows, one
// pixel of every 8 x 8 cell.
void PhasePoints(const View& view, int phaseX, int phaseY, double* re, double* im);
inline void PhasePoints(int phaseX, int phaseY, double* re, double* im) {
  PhasePoints(View::Whole(), phaseX, phaseY, re, im);
}

const char* Name(Isa isa);
// Supported by this CPU.
bool Supported(Isa isa);
// The fastest supported one.
Isa Best();

// The counts, by the kernel given, or by the scalar loop where that kernel
// is not valid (a c or points beyond its bounds).
void Count(Isa isa, const double* re, const double* im, double cr, double ci, std::uint16_t* counts,
           int rows = kRows, const Trap* trap = nullptr);

// The vector kernels' comparison of iterates and test of the trap, for the
// tests (see Kernel); only for a vector kernel that is Supported.
int Lanes(Isa isa);
int SameIterates(Isa isa, const double* re, const double* im, const double* re0, const double* im0);
int InTrap(Isa isa, const double* re, const double* im, const Trap& trap);

}  // namespace escape
