#pragma once

// A trap: discs around an attracting cycle of the rounded map
// z -> z * z + c, chained so that the map, with the rounding of every double
// operation, sends each disc into the next, all inside radius 4.  An
// iterate that enters one never escapes, so its pixel counts 256 at once.
// The proof is at the top of Trap.cpp.

namespace escape {

struct Trap {
  static constexpr int kMaxDiscs = 8;             // the longest cycle looked for
  int discs = 0;                                  // none: c has no attracting cycle found
  double re[kMaxDiscs] = {}, im[kMaxDiscs] = {};  // the centres, a cycle of the rounded map
  double radius[kMaxDiscs] = {};
  // The lanes' test: a point whose rounded squared distance from a centre
  // is at most this lies in the disc whatever the rounding.
  double test[kMaxDiscs] = {};
};

// The trap of c's attracting cycle of period at most kMaxDiscs, found from
// the critical orbit, with the largest radii that the proof accepts; no
// discs where there is none.
Trap FindTrap(double cr, double ci);

// Whether the proof holds for these discs at c: each is sent into the next
// (the last into the first) and all lie inside radius 4.
bool TrapHolds(const Trap& trap, double cr, double ci);

}  // namespace escape
