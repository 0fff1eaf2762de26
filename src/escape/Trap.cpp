// The interior by proof.  Write f(z) = z * z + c for the exact map and F(z)
// for the kernels' rounded one: x2 = fl(x * x), y2 = fl(y * y),
// t = fl(y * x), F(z) = (fl(fl(x2 - y2) + cr), fl(2t + ci)), every operation
// rounded to nearest (2t is exact; fused or not, fl(2t + ci) is the same).
//
// Rounding.  With u = 2^-53, each operation's result is its exact value
// times (1 + e), |e| <= u, plus at most 2^-1075 where it is subnormal.  For
// |z| <= M the real part of F(z) - f(z) is at most
// u x^2 + u y^2 + u |x2 - y2| + u |x2 - y2 + cr| <= u (3.01 M^2 + |cr|),
// the imaginary part at most 2u |xy| + u |2t + ci| <= u (2.01 M^2 + |ci|),
// so |F(z) - f(z)| <= E(M) = 6u (M^2 + |cr| + |ci|) + 1e-300.
//
// One step.  Let D_k be the disc of centre z_k and radius r_k, and
// z_{k+1} = F(z_k) as computed.  For z in D_k, with M = |z_k| + r_k:
// |F(z) - z_{k+1}| <= |F(z) - f(z)| + |f(z) - f(z_k)| + |f(z_k) - F(z_k)|
// <= 2 |z_k| r_k + r_k^2 + 2 E(M), since f(z) - f(z_k) = (z + z_k)(z - z_k).
// So F sends D_k into the disc of centre z_{k+1} and that radius; and D_{p-1}
// into D_0 if |F(z_{p-1}) - z_0| plus that radius is at most r_0.
//
// The chain.  If every D_k is sent into the next and the last into the
// first, an iterate in any of them stays in their union for ever.  If each
// lies inside |z| <= 3.99, every such iterate has a rounded squared
// magnitude below 16: it never escapes, and its pixel's count is 256.
//
// The bounds themselves are computed in doubles: sums and products of
// positive terms, a square root, a dozen operations, each off by at most u
// relative.  Every computed bound is therefore raised by the factor
// 1 + 1e-9, far above that error, before it is compared.  The lanes' test
// accepts a point whose rounded squared distance from a centre is at most
// (r_k (1 - 1e-9))^2; its true distance is then below r_k.
//
// Finding it.  An attracting cycle attracts the critical orbit, so 0 is
// iterated until it settles; the first return to within 1e-12 gives the
// period p, and the discs are centred on p successive iterates.  r_0 is
// tried from 0.9 down by halves until the chain closes: the larger the
// discs, the sooner the interior's lanes enter them (at c = 0 a disc of
// 0.9 closes).  Near a parabolic c (multiplier near 1) only tiny discs
// close, and beyond 0.9 * 2^-40 none is taken.  A c outside the set, or on a cycle longer than
// kMaxDiscs, or not settled within the steps, gets none, and the kernels compute as before.

#include "escape/Trap.h"

#include <cmath>

namespace escape {
namespace {

constexpr double kU = 1.1102230246251565e-16;  // 2^-53
constexpr double kRaise = 1 + 1e-9;
constexpr double kInside = 3.99;

struct Point {
  double re, im;
};

// The kernels' rounded step, in their order of operations.
Point F(Point z, double cr, double ci) {
  const double x2 = z.re * z.re;
  const double y2 = z.im * z.im;
  const double t = z.im * z.re;
  return {(x2 - y2) + cr, (t + t) + ci};
}

double Modulus(double re, double im) { return std::sqrt(re * re + im * im); }

double RoundingBound(double m, double cr, double ci) {
  return 6 * kU * (m * m + std::fabs(cr) + std::fabs(ci)) + 1e-300;
}

// The radius of the disc that F sends D(z, r) into, raised.
double ImageRadius(Point z, double r, double cr, double ci) {
  const double m = Modulus(z.re, z.im) * kRaise;
  return (2 * m * r + r * r + 2 * RoundingBound(m + r, cr, ci)) * kRaise;
}

}  // namespace

bool TrapHolds(const Trap& trap, double cr, double ci) {
  if (trap.discs < 1 || trap.discs > Trap::kMaxDiscs) return false;
  for (int k = 0; k < trap.discs; ++k) {
    const Point z{trap.re[k], trap.im[k]};
    const double r = trap.radius[k];
    if (!(r > 0) || !((Modulus(z.re, z.im) + r) * kRaise <= kInside)) return false;
    // The test accepts only points of the disc.
    if (!(trap.test[k] <= (r / kRaise) * (r / kRaise))) return false;
    const int next = (k + 1) % trap.discs;
    const Point image = F(z, cr, ci);
    const double offset = Modulus(image.re - trap.re[next], image.im - trap.im[next]) * kRaise;
    if (!((offset + ImageRadius(z, r, cr, ci)) * kRaise <= trap.radius[next])) return false;
  }
  return true;
}

Trap FindTrap(double cr, double ci) {
  Trap trap;
  Point z{0, 0};
  for (int i = 0; i < 4000; ++i) {
    z = F(z, cr, ci);
    if (!(z.re * z.re + z.im * z.im <= 16)) return trap;  // escapes, or NaN
  }
  const Point start = z;
  int period = 0;
  for (int p = 1; p <= Trap::kMaxDiscs && period == 0; ++p) {
    z = F(z, cr, ci);
    if (Modulus(z.re - start.re, z.im - start.im) <= 1e-12) period = p;
  }
  if (period == 0) return trap;
  Trap candidate;
  candidate.discs = period;
  z = start;
  for (int k = 0; k < period; ++k) {
    candidate.re[k] = z.re;
    candidate.im[k] = z.im;
    z = F(z, cr, ci);
  }
  for (int halvings = 0; halvings <= 40; ++halvings) {
    // r_0 = 0.9 * 2^-halvings; each radius the least that the one before needs;
    // the chain closes if the last disc's image fits in the first.
    candidate.radius[0] = std::ldexp(0.9, -halvings);
    for (int k = 1; k < period; ++k) {
      candidate.radius[k] =
          ImageRadius({candidate.re[k - 1], candidate.im[k - 1]}, candidate.radius[k - 1], cr, ci) *
          kRaise;
    }
    for (int k = 0; k < period; ++k) {
      const double inner = candidate.radius[k] / kRaise;
      candidate.test[k] = inner * inner / kRaise;
    }
    if (TrapHolds(candidate, cr, ci)) return candidate;
  }
  return trap;
}

}  // namespace escape
