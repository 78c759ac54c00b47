#pragma once
// The Kaiser window that shapes both windowed-sinc tables: the pitch core's interpolator and
// the delay lines' "Modern" read.

// The modified Bessel function of the first kind, order 0 (the polynomial approximations of
// Abramowitz and Stegun 9.8.1 and 9.8.2).
double besselI0(double x);

// Kaiser window value of point i of n: I0(beta sqrt(1 - c^2)) / I0(beta), c running from -1 at
// the first point to 1 at the last.
double kaiserWindow(double beta, int i, int n);
