#include "dsp/KaiserWindow.h"

#include <cmath>

double besselI0(double x) {
    const double ax = std::fabs(x);
    if (ax < 3.75) {
        double t = x / 3.75;
        t *= t;
        return 1.0 +
               t * (3.5156229 +
                    t * (3.0899424 +
                         t * (1.2067492 + t * (0.2659732 + t * (0.0360768 + t * 0.0045813)))));
    }
    const double u = 3.75 / ax;
    return std::exp(ax) / std::sqrt(ax) *
           (0.39894228 +
            u * (0.01328592 +
                 u * (0.00225319 +
                      u * (-0.00157565 +
                           u * (0.00916281 +
                                u * (-0.02057706 +
                                     u * (0.02635537 + u * (-0.01647633 + u * 0.00392377))))))));
}

double kaiserWindow(double beta, int i, int n) {
    const double h = (n - 1) / 2.0;
    const double c = (i - h) / h;
    return besselI0(beta * std::sqrt(1.0 - c * c)) / besselI0(beta);
}
