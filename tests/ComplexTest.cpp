#include <gtest/gtest.h>

#include <cmath>

#include "escape/Complex.h"

TEST(Complex, OperationsGiveTheWrittenValues) {
  const CComplex a(1, 2);
  const CComplex b(3, 4);
  const CComplex product = a * b;
  const CComplex sum = a + b;
  EXPECT_EQ(product.re, -5);
  EXPECT_EQ(product.im, 10);
  EXPECT_EQ(sum.re, 4);
  EXPECT_EQ(sum.im, 6);
  EXPECT_EQ(b.Norm(), 25);
  EXPECT_EQ(b.Abs(), 5);
  // Only assignment changes its left operand.
  EXPECT_EQ(a.re, 1);
  EXPECT_EQ(a.im, 2);
  CComplex z(0, 0);
  z = b;
  EXPECT_EQ(z.re, 3);
  EXPECT_EQ(z.im, 4);
}

TEST(Complex, ProductRoundsEachProductBeforeSubtracting) {
  // x = 1 + 2^-30, y = 1 + 2^-31: x^2 and y^2 each lose their last term when
  // rounded (2^-60, 2^-62), and the difference of the rounded squares is
  // 2^-30.  A fused multiply-subtract, either way round, would keep one of
  // the lost terms.  volatile: the product is computed at run time, by the
  // code the compiler generates.
  volatile double inputs[2] = {1 + std::ldexp(1.0, -30), 1 + std::ldexp(1.0, -31)};
  const CComplex a(inputs[0], inputs[1]);
  EXPECT_EQ((a * a).re, std::ldexp(1.0, -30));
}
