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

#include "escape/Complex.h"
#include "escape/Trap.h"

namespace escape {

constexpr int kColumns = 80;
constexpr int kRows = 60;
constexpr int kPixels = kColumns * kRows;

enum class Isa { kScalar, kSse2, kAvx2, kNeon, kWasmSimd };

// The plane coordinates of phase (phaseX, phaseY): re of its 80 columns and
// im of its 60 rows, one pixel of every 8 x 8 cell.
void PhasePoints(int phaseX, int phaseY, double* re, double* im);

const char* Name(Isa isa);
// Compiled in and supported by this CPU.
bool Supported(Isa isa);
// The fastest supported one.
Isa Best();

// With a trap (FindTrap's, for this c), the vector kernels give a lane that
// enters it 256 at once; the scalar loop ignores it.
void Count(Isa isa, const double* re, const double* im, double cr, double ci, std::uint16_t* counts,
           int rows = kRows, const Trap* trap = nullptr);

// The vector kernels, each in a file of its own compiled for its
// instruction set.  Only valid for |c| <= 8 (see EscapeCountsSimd.inl) and
// points that start inside, |z_0|^2 <= 16 (Count checks both).
void CountSse2(const double* re, const double* im, int rows, double cr, double ci,
               std::uint16_t* counts, const Trap* trap);
void CountAvx2(const double* re, const double* im, int rows, double cr, double ci,
               std::uint16_t* counts, const Trap* trap);
void CountNeon(const double* re, const double* im, int rows, double cr, double ci,
               std::uint16_t* counts, const Trap* trap);
void CountWasmSimd(const double* re, const double* im, int rows, double cr, double ci,
                   std::uint16_t* counts, const Trap* trap);

// The vector kernels' comparison of iterates (see EscapeCountsSimd.inl), for
// the tests: bit j set where re[j] == re0[j] and im[j] == im0[j], over
// Lanes(isa) lanes.  Only for a vector instruction set that is Supported.
int Lanes(Isa isa);
int SameIterates(Isa isa, const double* re, const double* im, const double* re0, const double* im0);
int SameIteratesSse2(const double* re, const double* im, const double* re0, const double* im0);
int SameIteratesAvx2(const double* re, const double* im, const double* re0, const double* im0);
int SameIteratesNeon(const double* re, const double* im, const double* re0, const double* im0);
int SameIteratesWasmSimd(const double* re, const double* im, const double* re0, const double* im0);

// The vector kernels' test of the trap's discs, for the tests: bit j set
// where (re[j], im[j]) passes it, over Lanes(isa) lanes.  Only for a vector
// instruction set that is Supported.
int InTrap(Isa isa, const double* re, const double* im, const Trap& trap);
int InTrapSse2(const double* re, const double* im, const Trap& trap);
int InTrapAvx2(const double* re, const double* im, const Trap& trap);
int InTrapNeon(const double* re, const double* im, const Trap& trap);
int InTrapWasmSimd(const double* re, const double* im, const Trap& trap);

}  // namespace escape
