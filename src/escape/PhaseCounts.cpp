#include "escape/PhaseCounts.h"

#include "escape/EscapeCounts.h"

namespace escape {
namespace {

// Symmetry.  In a view centred on 0 (the whole window's, or one zoomed
// around its centre), pixels (x, y) and (640 - x, 480 - y) start at z and -z
// exactly: (ox + x - 320 2^n) * 4 is an integer small enough to be exact,
// its partner's is its negation, and division rounds a negated value to the
// negated result.  One step later both are at the
// same double, since (-a) * (-b) is a * b to the last bit, its sign
// included, so every iterate and every count is the same for both.  Column
// 0 and row 0 have no partner in the window.
//
// In a phase (px, py), column i and row j stand for x = px + 8 i and
// y = py + 8 j, whose partners lie in phase ((8 - px) & 7, (8 - py) & 7), at
// column 79 - i (or 80 - i when px is 0, none for i = 0) and row 59 - j (or
// 60 - j when py is 0, none for j = 0).  So a phase whose mirror phase was
// computed for the same c gives the mirror's counts, read backwards, when
// neither px nor py is 0 (pixel k's partner is pixel 4799 - k), and copies
// them, but for the partnerless ones, when one is; the four phases that are
// their own mirrors, (0, 0), (4, 0), (0, 4) and (4, 4), compute their first
// half of rows and copy the other.
struct CycleCounts {
  bool valid = false;     // cr, ci, view and trap are set
  double cr = 0, ci = 0;  // the c they are for
  View view;              // and the view
  Trap trap;              // c's
  bool known[64] = {};
  std::uint16_t counts[64][kPixels];
};

// Kept for the current cycle, c and view only: a new cycle (phase 0), another
// c or another view starts afresh, so every call gives what computing it anew would.
CycleCounts cycle;

int PartnerColumn(int px, int i) { return px == 0 ? kColumns - i : kColumns - 1 - i; }
int PartnerRow(int py, int j) { return py == 0 ? kRows - j : kRows - 1 - j; }

// Rows first..kRows - 1 of counts from the mirror phase's, but column 0
// where px is 0: it has no partner.
void CopyFromMirror(const std::uint16_t* mirror, int px, int py, int first, std::uint16_t* counts) {
  const int firstColumn = px == 0 ? 1 : 0;
  for (int j = first; j < kRows; ++j) {
    const std::uint16_t* from = mirror + kColumns * PartnerRow(py, j);
    std::uint16_t* to = counts + kColumns * j;
    for (int i = firstColumn; i < kColumns; ++i) to[i] = from[PartnerColumn(px, i)];
  }
}

// Column 0 of rows first..kRows - 1, by the straightforward loop: a strip
// of at most 60 pixels (at re = -2 in the whole window, where they escape
// within a few steps for almost every c).
void CountColumnZero(const double* re, const double* im, int first, CComplex c,
                     std::uint16_t* counts) {
  for (int j = first; j < kRows; ++j)
    counts[kColumns * j] = static_cast<std::uint16_t>(Steps({re[0], im[j]}, c));
}

}  // namespace

Counts PhaseCounts(int px, int py, CComplex c, const View& view) {
  const int phase = px + 8 * py;
  const bool sameC = cycle.valid && c.re == cycle.cr && c.im == cycle.ci;
  if (!sameC) {
    cycle.cr = c.re;
    cycle.ci = c.im;
    cycle.trap = FindTrap(c.re, c.im);  // a few thousand steps, once per c
    cycle.valid = true;
  }
  const bool sameView = view == cycle.view;
  cycle.view = view;
  if (phase == 0 || !sameC || !sameView)
    for (bool& known : cycle.known) known = false;
  std::uint16_t* counts = cycle.counts[phase];
  const int mirror = ((8 - px) & 7) + 8 * ((8 - py) & 7);
  // Without the symmetry every phase is computed whole.
  const bool symmetric = view.Symmetric();
  const bool mirrored = symmetric && mirror != phase && cycle.known[mirror];
  if (mirrored && px != 0 && py != 0) {
    // Every pixel has its partner: the mirror's counts, read backwards.
    // This phase's own array is not filled, so it stays unknown.
    return {cycle.counts[mirror], true};
  }
  double re[kColumns], im[kRows];
  PhasePoints(view, px, py, re, im);
  const Isa isa = Best();
  if (mirrored) {
    CopyFromMirror(cycle.counts[mirror], px, py, 0, counts);
    if (py == 0) Count(isa, re, im, c.re, c.im, counts, 1, &cycle.trap);  // row 0
    if (px == 0) CountColumnZero(re, im, py == 0 ? 1 : 0, c, counts);
  } else if (symmetric && mirror == phase) {
    // Rows up to the middle one, which is its own partner where py is 0.
    const int half = py == 0 ? kRows / 2 + 1 : kRows / 2;
    Count(isa, re, im, c.re, c.im, counts, half, &cycle.trap);
    CopyFromMirror(counts, px, py, half, counts);
    if (px == 0) CountColumnZero(re, im, half, c, counts);
  } else {
    Count(isa, re, im, c.re, c.im, counts, kRows, &cycle.trap);
  }
  cycle.known[phase] = true;
  return {counts, false};
}

}  // namespace escape
