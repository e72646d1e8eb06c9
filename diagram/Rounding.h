#pragma once
// The three integer conversions every geometry rule of the program is written in.
// Round: nearest integer, halves to even. Trunc: toward zero. Div: integer
// division truncating toward zero (C++'s own rule, named so call sites say it).
#include <cmath>
#include <cstdint>

namespace qm {

inline std::int64_t Round64(double x)
{
    // Written out rather than left to the floating-point rounding mode.
    double r;
    double f = std::floor(x);
    double diff = x - f;
    if (diff < 0.5)
        r = f;
    else if (diff > 0.5)
        r = f + 1.0;
    else
        r = (std::fmod(f, 2.0) == 0.0) ? f : f + 1.0;
    return static_cast<std::int64_t>(r);
}

inline int Round(double x) { return static_cast<int>(Round64(x)); }

inline int Trunc(double x) { return static_cast<int>(std::trunc(x)); }

inline int Div(int a, int b) { return a / b; }

// a * b / c in 64 bits, rounded as Round does; c = 0 gives -1, as the
// window system's MulDiv reports an overflow.
inline int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    return static_cast<int>(Round64(double(std::int64_t(a) * b) / c));
}

// Midpoint of two integer coordinates, as every shape computes it: a sum div 2.
inline int Mid(int a, int b) { return Div(a + b, 2); }

} // namespace qm
