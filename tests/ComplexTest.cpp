#include <gtest/gtest.h>

#include <cmath>

#include "viewer/RenderPass.h"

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
  // (1 + 2^-30)^2 = 1 + 2^-29 + 2^-60: rounded to a double before 1 is
  // subtracted, the 2^-60 is lost.  A fused multiply-subtract would keep it.
  const double x = 1 + std::ldexp(1.0, -30);
  const CComplex z = CComplex(x, 1) * CComplex(x, 1);
  EXPECT_EQ(z.re, std::ldexp(1.0, -29));
  EXPECT_EQ(CComplex(x, 1).Norm(), 2 + std::ldexp(1.0, -29));
}
