/* Wine's <math.h> with the long double functions that Microsoft's header has and libc++ uses.
   long double is double here: the classic ones are inline over the double functions, as in
   Microsoft's header; the C99 ones are the universal CRT's own exports. */
#pragma once
#include_next <math.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Each classic function casts to double, calls the double function and widens the result back.
   Because long double is double here, nothing is lost; for example, sqrtl(2.0L) returns exactly
   sqrt(2.0). */
static __inline long double acosl(long double x) { return acos((double)x); }
static __inline long double asinl(long double x) { return asin((double)x); }
static __inline long double atanl(long double x) { return atan((double)x); }
static __inline long double atan2l(long double y, long double x) { return atan2((double)y, (double)x); }
static __inline long double ceill(long double x) { return ceil((double)x); }
static __inline long double cosl(long double x) { return cos((double)x); }
static __inline long double coshl(long double x) { return cosh((double)x); }
static __inline long double expl(long double x) { return exp((double)x); }
static __inline long double fabsl(long double x) { return fabs((double)x); }
static __inline long double floorl(long double x) { return floor((double)x); }
static __inline long double fmodl(long double x, long double y) { return fmod((double)x, (double)y); }
/* The exponent pointer is already int*, so it passes straight through to frexp. */
static __inline long double frexpl(long double x, int* e) { return frexp((double)x, e); }
/* hypotl goes through _hypot, the underscore-named double function, not hypot. */
static __inline long double hypotl(long double x, long double y) { return _hypot((double)x, (double)y); }
static __inline long double ldexpl(long double x, int e) { return ldexp((double)x, e); }
static __inline long double logl(long double x) { return log((double)x); }
static __inline long double log10l(long double x) { return log10((double)x); }
/* modf writes through a double*, and long double* is a distinct pointer type even when both are
   the same size. So the whole part lands in a double temporary and is then stored into *i. For
   example, modfl(3.75L, &i) sets i to 3.0 and returns 0.75. */
static __inline long double modfl(long double x, long double* i)
{
    double whole;
    const double fraction = modf((double)x, &whole);
    *i = whole;
    return fraction;
}
static __inline long double powl(long double x, long double y) { return pow((double)x, (double)y); }
static __inline long double sinl(long double x) { return sin((double)x); }
static __inline long double sinhl(long double x) { return sinh((double)x); }
static __inline long double sqrtl(long double x) { return sqrt((double)x); }
static __inline long double tanl(long double x) { return tan((double)x); }
static __inline long double tanhl(long double x) { return tanh((double)x); }

/* The C99 functions are only declared; _ACRTIMP binds them to the universal CRT's exports at link
   time, with no inline body. */
_ACRTIMP long double __cdecl acoshl(long double);
_ACRTIMP long double __cdecl asinhl(long double);
_ACRTIMP long double __cdecl atanhl(long double);
_ACRTIMP long double __cdecl cbrtl(long double);
/* erfcf and nexttowardf are float forms, listed here with the long double ones; nexttowardf still
   takes a long double direction. */
_ACRTIMP float __cdecl erfcf(float);
_ACRTIMP long double __cdecl erfcl(long double);
_ACRTIMP long double __cdecl erfl(long double);
_ACRTIMP long double __cdecl exp2l(long double);
_ACRTIMP long double __cdecl expm1l(long double);
_ACRTIMP long double __cdecl fdiml(long double, long double);
_ACRTIMP long double __cdecl fmaxl(long double, long double);
_ACRTIMP long double __cdecl fminl(long double, long double);
/* ilogbl returns the exponent as int, not long double. */
_ACRTIMP int __cdecl ilogbl(long double);
_ACRTIMP long double __cdecl lgammal(long double);
_ACRTIMP long double __cdecl log1pl(long double);
_ACRTIMP long double __cdecl log2l(long double);
_ACRTIMP long double __cdecl logbl(long double);
_ACRTIMP long double __cdecl nearbyintl(long double);
_ACRTIMP long double __cdecl nextafterl(long double, long double);
_ACRTIMP float __cdecl nexttowardf(float, long double);
_ACRTIMP long double __cdecl nexttowardl(long double, long double);
_ACRTIMP long double __cdecl remainderl(long double, long double);
/* remquol also stores low bits of the quotient through its int* argument. */
_ACRTIMP long double __cdecl remquol(long double, long double, int*);
/* scalblnl takes a long exponent, whereas scalbnl below takes an int. */
_ACRTIMP long double __cdecl scalblnl(long double, long);
_ACRTIMP long double __cdecl scalbnl(long double, int);
_ACRTIMP long double __cdecl tgammal(long double);

#ifdef __cplusplus
}
#endif
