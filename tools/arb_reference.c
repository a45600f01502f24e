/* Reference values of F(z) = 2F1(v1, v2; (v1+v2+1)/2; (1+z)/2) with proven error
 * bounds, from Arb's ball arithmetic (Debian: libflint-arb-dev), independent of
 * tools/reference.py (mpmath and exact rationals).
 *
 * build: cc -O2 -o arb_reference tools/arb_reference.c -lflint-arb -lflint -lmpfr -lgmp
 *   (tools/reference_large.py builds it into a temporary directory itself)
 *
 * Reads lines "v1 v2 z [tag]" (z as C99 hex or decimal; the parsed double is taken
 * exactly; tag defaults to r) and writes, per line, either
 *   v1 v2 z re im dfdz tag source (doubles in C99 hex, re and im correctly rounded;
 *                                  source arb, or exact as below)
 * or
 *   v1 v2 z unresolved PART       (PART's ball still spans two doubles at the cap).
 * With -m it writes "v1 v2 z L_re L_im" instead, L = log2 |part| to a few digits,
 * which tools/reference_large.py uses to find where a part is in the double range.
 * The conventions are those of tools/reference.py and tests/data/accuracy_cases.txt:
 * im is Im F(x - i0) for the even family at z > 1 (the lower side of the cut, which
 * is the side acb_hypgeom_2f1 takes at a real x > 1), else 0; a value beyond the
 * double range is the signed Inf or 0 it rounds to; at z = 1 the even family gives
 * (-1)^v2 (the limit of Re F as z decreases to 1) and the odd family +Inf (a pole);
 * dfdz = F'(z) = v1 v2 / (2c) 2F1(v1+1, v2+1; c+1; x), correctly rounded, for the
 * cases next to a zero of F (odd family, z > 1, |x Q'(x)/Q(x)| > 1e4 for the
 * polynomial factor Q of F = (1 - x)^-(c-1) Q(x)), else 0.
 *
 * Each value is computed at 128 bits and again at twice the precision until every
 * wanted part's ball rounds to one double, up to the cap (-p BITS, default 2^20;
 * the real part next to z = 1 at orders 6000 needs 2^17 bits below an imaginary part
 * of about 2^70000).
 * Rounding to nearest is monotone, so when both ends of a ball round to the same
 * double every point inside does too: that double is the correctly rounded value.
 * No ball can settle an exact zero of F or a value exactly halfway between two
 * doubles; both occur in the odd family, where F is rational in x (z = 2 is a zero
 * for (4, 1); F = 2^158 + 2^105 for (5, 2) at z = 1 - 2^-52). There, when a ball
 * narrower than narrow_bits has not resolved, the value is formed in exact rational
 * arithmetic (FLINT's fmpq) as F = (1 - x)^-(c-1) Q(x), Q = 2F1(-k, k+1; c; x),
 * k = (v1 - v2 - 1)/2, by Euler's transformation (DLMF 15.8.1), and the line's last
 * field says "exact" instead of "arb".
 */
#include <acb_hypgeom.h>
#include <arb_hypgeom.h>
#include <flint/fmpq.h>
#include <flint/fmpq_poly.h>
#include <math.h>
#include <mpfr.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { start_bits = 128, default_cap_bits = 1 << 20 };
static const double near_zero_condition = 1e4; /* as in tools/reference.py */

/* Largest and smallest binary exponents (value in [2^(e-1), 2^e)) that can still
 * round to a finite nonzero double; beyond them the value is +-Inf or +-0. */
static const slong exp_above_range = 1025;
static const slong exp_below_range = -1075;

/* The arf v rounded to the nearest double (ties to even, subnormals, signed Inf
 * and 0 beyond the range). */
static double arf_to_double(const arf_t v) {
    if (arf_is_zero(v)) return 0.0;
    if (arf_is_pos_inf(v)) return INFINITY;
    if (arf_is_neg_inf(v)) return -INFINITY;
    if (arf_is_nan(v)) return NAN;
    const int negative = arf_sgn(v) < 0;
    if (fmpz_cmp_si(ARF_EXPREF(v), exp_above_range) > 0) return negative ? -INFINITY : INFINITY;
    if (fmpz_cmp_si(ARF_EXPREF(v), exp_below_range) < 0) return negative ? -0.0 : 0.0;
    mpfr_t m;
    slong bits = arf_bits(v);
    mpfr_init2(m, bits < MPFR_PREC_MIN ? MPFR_PREC_MIN : bits);
    arf_get_mpfr(m, v, MPFR_RNDN); /* exact: m has all the bits of v */
    const double d = mpfr_get_d(m, MPFR_RNDN);
    mpfr_clear(m);
    return d;
}

/* What a ball tells about its double. */
enum ball_state {
    ball_resolved, /* every point rounds to one double */
    ball_wide,     /* more precision may resolve it */
    ball_narrow    /* unresolved though narrower than narrow_bits (relative), or about
                      0 and 2^narrow_bits times narrower than the smallest subnormal:
                      likely an exact tie or zero */
};
enum { narrow_bits = 256 };

/* The double that every point of the ball rounds to, in *out when resolved; with
 * positive set, of the ball's positive part (the value is known to be > 0). */
static enum ball_state ball_to_double(const arb_t ball, int positive, double* out) {
    if (!arb_is_finite(ball)) return ball_wide;
    if (arb_is_zero(ball)) {
        *out = 0.0;
        return ball_resolved;
    }
    arf_t lo, hi;
    arf_init(lo);
    arf_init(hi);
    arb_get_lbound_arf(lo, ball, ARF_PREC_EXACT);
    arb_get_ubound_arf(hi, ball, ARF_PREC_EXACT);
    double a = arf_to_double(lo);
    const double b = arf_to_double(hi);
    arf_clear(lo);
    arf_clear(hi);
    if (positive && a <= 0.0) a = 0.0; /* +0: the points <= 0 are not the value */
    /* Equal and of one sign: a ball across 0 with both ends underflowing to zeros of
     * opposite sign is not resolved. */
    if (a == b && signbit(a) == signbit(b)) {
        *out = a;
        return ball_resolved;
    }
    if (arb_rel_accuracy_bits(ball) >= narrow_bits) return ball_narrow;
    if (a == 0.0 && b == 0.0 &&
        mag_cmp_2exp_si(arb_radref(ball), exp_below_range - narrow_bits) < 0)
        return ball_narrow;
    return ball_wide;
}

/* x = (1 + z)/2, exact. */
static void half_one_plus(arb_t x, double z) {
    arf_t t;
    arf_init(t);
    arf_set_d(t, z);
    arf_add_si(t, t, 1, ARF_PREC_EXACT, ARF_RND_DOWN);
    arf_mul_2exp_si(t, t, -1);
    arb_set_arf(x, t);
    arf_clear(t);
}

/* 2F1(a, b; c; x) for integer a, b and c = (a + b + 1)/2 at the exact real x:
 * real balls for x < 1, Arb's lower-side value (x - i0) at x > 1. */
static void gauss(acb_t res, slong a, slong b, slong c2, const arb_t x, slong prec) {
    acb_t aa, bb, cc, xx;
    acb_init(aa);
    acb_init(bb);
    acb_init(cc);
    acb_init(xx);
    acb_set_si(aa, a);
    acb_set_si(bb, b);
    acb_set_si(cc, c2);
    acb_mul_2exp_si(cc, cc, -1);
    acb_set_arb(xx, x);
    /* a - b is an integer; so is a + b - c or a - c, by the family. */
    int flags = ACB_HYPGEOM_2F1_AB;
    flags |= (c2 % 2 == 0) ? (ACB_HYPGEOM_2F1_ABC | ACB_HYPGEOM_2F1_AC | ACB_HYPGEOM_2F1_BC) : 0;
    if (arf_cmp_si(arb_midref(x), 1) < 0) {
        arb_hypgeom_2f1(acb_realref(res), acb_realref(aa), acb_realref(bb), acb_realref(cc), x, 0,
                        prec);
        arb_zero(acb_imagref(res));
    } else {
        acb_hypgeom_2f1(res, aa, bb, cc, xx, flags, prec);
    }
    acb_clear(aa);
    acb_clear(bb);
    acb_clear(cc);
    acb_clear(xx);
}

/* The rational q correctly rounded to double, as IEEE arithmetic would (subnormals,
 * signed Inf beyond the range, 0 for an exact zero). */
static double fmpq_to_double(const fmpq_t q) {
    if (fmpq_is_zero(q)) return 0.0;
    const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
    mpfr_set_emin(-1073); /* the double format in MPFR's exponent convention */
    mpfr_set_emax(1024);
    mpfr_t m;
    mpfr_init2(m, 53);
    int t = fmpq_get_mpfr(m, q, MPFR_RNDN);
    t = mpfr_check_range(m, t, MPFR_RNDN);
    mpfr_subnormalize(m, t, MPFR_RNDN);
    const double d = mpfr_get_d(m, MPFR_RNDN);
    mpfr_clear(m);
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
    return d;
}

/* r = a / d (FLINT 2.9 has no fmpq_div_si). */
static void divide_by(fmpq_t r, const fmpq_t a, slong d) {
    fmpz_t t;
    fmpz_init_set_si(t, d);
    fmpq_div_fmpz(r, a, t);
    fmpz_clear(t);
}

/* Q(x) = 2F1(-k, k+1; c; x) of the odd family: coefficients t_0 = 1,
 * t_j = t_{j-1} (j - 1 - k)(k + j) / ((c + j - 1) j). */
static void odd_polynomial(fmpq_poly_t q, slong v1, slong v2) {
    const slong k = (v1 - v2 - 1) / 2, c = (v1 + v2 + 1) / 2;
    fmpq_t t;
    fmpq_init(t);
    fmpq_one(t);
    fmpq_poly_zero(q);
    fmpq_poly_set_coeff_fmpq(q, 0, t);
    for (slong j = 1; j <= k; ++j) {
        fmpq_mul_si(t, t, (j - 1 - k) * (k + j));
        divide_by(t, t, (c + j - 1) * j);
        fmpq_poly_set_coeff_fmpq(q, j, t);
    }
    fmpq_clear(t);
}

/* F(x) = (1 - x)^-(c-1) Q(x) of the odd family, exact (x != 1). */
static void odd_value_exact(fmpq_t f, slong v1, slong v2, const fmpq_t x) {
    const slong c = (v1 + v2 + 1) / 2;
    fmpq_poly_t q;
    fmpq_poly_init(q);
    odd_polynomial(q, v1, v2);
    fmpq_poly_evaluate_fmpq(f, q, x);
    fmpq_t w;
    fmpq_init(w);
    fmpq_one(w);
    fmpq_sub(w, w, x);
    fmpq_pow_si(w, w, -(c - 1));
    fmpq_mul(f, f, w);
    fmpq_clear(w);
    fmpq_poly_clear(q);
}

/* |x Q'(x) / Q(x)| of the odd family, rounded (Inf at a zero of Q). */
static double odd_condition_exact(slong v1, slong v2, const fmpq_t x) {
    fmpq_poly_t q, dq;
    fmpq_poly_init(q);
    fmpq_poly_init(dq);
    odd_polynomial(q, v1, v2);
    fmpq_poly_derivative(dq, q);
    fmpq_t a, b;
    fmpq_init(a);
    fmpq_init(b);
    fmpq_poly_evaluate_fmpq(a, q, x);
    fmpq_poly_evaluate_fmpq(b, dq, x);
    double cond = INFINITY;
    if (!fmpq_is_zero(a)) {
        fmpq_mul(b, b, x);
        fmpq_div(b, b, a);
        fmpq_abs(b, b);
        cond = fmpq_to_double(b);
    }
    fmpq_clear(a);
    fmpq_clear(b);
    fmpq_poly_clear(dq);
    fmpq_poly_clear(q);
    return cond;
}

/* The odd family's re and dfdz at z > 1 or z < 1, z != 1, in exact arithmetic. */
static void odd_exact(slong v1, slong v2, double z, double* re, double* dfdz) {
    fmpq_t x, f;
    fmpq_init(x);
    fmpq_init(f);
    arf_t t;
    arf_init(t);
    arf_set_d(t, z);
    arf_get_fmpq(x, t); /* z exactly */
    arf_clear(t);
    fmpq_add_si(x, x, 1);
    divide_by(x, x, 2);
    odd_value_exact(f, v1, v2, x);
    *re = fmpq_to_double(f);
    *dfdz = 0.0;
    if (z > 1.0 && v1 - v2 > 1 && odd_condition_exact(v1, v2, x) > near_zero_condition) {
        odd_value_exact(f, v1 + 1, v2 + 1, x); /* dF/dz = v1 v2 / (2c) F_{v1+1, v2+1} */
        fmpq_mul_si(f, f, v1 * v2);
        divide_by(f, f, v1 + v2 + 1);
        *dfdz = fmpq_to_double(f);
    }
    fmpq_clear(x);
    fmpq_clear(f);
}

struct result {
    double re, im, dfdz;
    const char* unresolved; /* the part that did not resolve, or NULL */
    const char* source;     /* "arb" or "exact" */
    slong bits;             /* the last working precision */
};

/* One attempt at precision prec: resolved when every wanted part is, else the state
 * of the part that is not (named in r->unresolved). */
static enum ball_state attempt(slong v1, slong v2, double z, slong prec, struct result* r) {
    const int odd = (v1 + v2) % 2 != 0;
    const slong c2 = v1 + v2 + 1; /* 2c */
    arb_t x;
    acb_t f;
    arb_init(x);
    acb_init(f);
    half_one_plus(x, z);
    gauss(f, v1, v2, c2, x, prec);
    /* F > 0 for x < 1: for 0 <= x < 1 every term of the series is positive; for x < 0
     * Pfaff's F = (1 - x)^-a 2F1(a, c - b; c; x/(x - 1)) (DLMF 15.8.1) has
     * c - b = (v1 - v2 + 1)/2 > 0 and x/(x - 1) in (0, 1).  So a value below the
     * double range is +0 even where the ball still reaches below 0. */
    enum ball_state state = ball_to_double(acb_realref(f), z < 1.0, &r->re);
    r->unresolved = state == ball_resolved ? NULL : "re";
    r->im = 0.0;
    /* The odd family's F is rational in x: real on both sides of x > 1. */
    if (state == ball_resolved && !odd && z > 1.0) {
        state = ball_to_double(acb_imagref(f), 0, &r->im);
        r->unresolved = state == ball_resolved ? NULL : "im";
    }
    r->dfdz = 0.0;
    if (state == ball_resolved && odd && z > 1.0 && v1 - v2 > 1) {
        /* x F_x / F = (c - 1) x / (1 - x) + x Q'/Q. */
        acb_t g, q, t;
        acb_init(g);
        acb_init(q);
        acb_init(t);
        gauss(g, v1 + 1, v2 + 1, c2 + 2, x, prec);
        acb_mul_si(g, g, 2 * v1 * v2, prec);
        acb_div_si(g, g, c2, prec); /* F_x = (a b / c) 2F1(a+1, b+1; c+1; x) */
        acb_mul_arb(q, g, x, prec);
        acb_div(q, q, f, prec); /* x F_x / F */
        arb_t cm1;
        arb_init(cm1);
        arb_set_si(cm1, c2 - 2);
        arb_mul_2exp_si(cm1, cm1, -1); /* c - 1 */
        arb_sub_si(acb_realref(t), x, 1, prec);
        arb_div(acb_realref(t), x, acb_realref(t), prec);
        arb_mul(acb_realref(t), acb_realref(t), cm1, prec); /* -(c - 1) x / (1 - x) */
        arb_add(acb_realref(q), acb_realref(q), acb_realref(t), prec);
        arb_abs(acb_realref(q), acb_realref(q));
        /* A ball astride the threshold counts by its midpoint. */
        if (arf_cmp_d(arb_midref(acb_realref(q)), near_zero_condition) > 0 ||
            !arb_is_finite(acb_realref(q))) {
            acb_mul_2exp_si(g, g, -1); /* dF/dz = F_x / 2 */
            state = ball_to_double(acb_realref(g), 0, &r->dfdz);
            r->unresolved = state == ball_resolved ? NULL : "dfdz";
        }
        arb_clear(cm1);
        acb_clear(g);
        acb_clear(q);
        acb_clear(t);
    }
    arb_clear(x);
    acb_clear(f);
    return state;
}

static void evaluate(slong v1, slong v2, double z, slong cap, struct result* r) {
    if (v1 < v2) {
        slong t = v1;
        v1 = v2;
        v2 = t;
    }
    r->im = r->dfdz = 0.0;
    r->unresolved = NULL;
    r->source = "arb";
    r->bits = 0;
    if (v2 == 0) {
        r->re = 1.0;
        return;
    }
    if (z == 1.0) {
        r->re = (v1 + v2) % 2 ? INFINITY : (v2 % 2 ? -1.0 : 1.0);
        return;
    }
    const int odd = (v1 + v2) % 2 != 0;
    enum ball_state state = ball_wide;
    for (slong prec = start_bits; prec <= cap && !(odd && state == ball_narrow); prec *= 2) {
        r->bits = prec;
        state = attempt(v1, v2, z, prec, r);
        if (state == ball_resolved) return;
    }
    if (odd && state == ball_narrow) {
        odd_exact(v1, v2, z, &r->re, &r->dfdz);
        r->unresolved = NULL;
        r->source = "exact";
    }
}

/* log2 |ball| to a few digits; far outside the double range (beyond 2^+-far_bits)
 * a bound on it that is also far outside; -Inf for an exact zero; NaN while neither
 * is known. */
enum { far_bits = 1100 };
static double log2_magnitude(const arb_t ball) {
    if (arb_is_zero(ball)) return -INFINITY;
    if (!arb_is_finite(ball)) return NAN;
    arf_t m;
    arf_init(m);
    double l = NAN;
    if (arb_rel_accuracy_bits(ball) >= 8) {
        arf_abs(m, arb_midref(ball));
    } else {
        arb_get_abs_ubound_arf(m, ball, 64);
        if (arf_cmpabs_2exp_si(m, -far_bits) >= 0) {
            arb_get_abs_lbound_arf(m, ball, 64);
            if (arf_cmpabs_2exp_si(m, far_bits) <= 0) arf_zero(m);
        }
    }
    if (!arf_is_zero(m)) {
        fmpz_t e;
        fmpz_init_set(e, ARF_EXPREF(m));
        fmpz_neg(e, e);
        arf_mul_2exp_fmpz(m, m, e); /* in [1/2, 1) */
        l = log2(arf_get_d(m, ARF_RND_NEAR)) - fmpz_get_d(e);
        fmpz_clear(e);
    }
    arf_clear(m);
    return l;
}

/* log2 |Re F| and log2 |Im F| (-Inf where the part is 0), NaN where unresolved at
 * the cap: for locating where a part lies in the double range. */
static void magnitudes(slong v1, slong v2, double z, slong cap, double* re, double* im) {
    if (v1 < v2) {
        slong t = v1;
        v1 = v2;
        v2 = t;
    }
    *re = NAN;
    *im = -INFINITY;
    if (v2 == 0 || z == 1.0) {
        *re = (v1 + v2) % 2 && v2 != 0 ? INFINITY : 0.0;
        return;
    }
    const int complex_part = (v1 + v2) % 2 == 0 && z > 1.0;
    arb_t x;
    acb_t f;
    arb_init(x);
    acb_init(f);
    half_one_plus(x, z);
    for (slong prec = start_bits; prec <= cap; prec *= 2) {
        gauss(f, v1, v2, v1 + v2 + 1, x, prec);
        *re = log2_magnitude(acb_realref(f));
        if (complex_part) *im = log2_magnitude(acb_imagref(f));
        if (!isnan(*re) && !isnan(*im)) break;
    }
    arb_clear(x);
    acb_clear(f);
}

int main(int argc, char** argv) {
    slong cap = default_cap_bits;
    int verbose = 0, magnitude_only = 0;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "-p") == 0 && i + 1 < argc) {
            cap = atol(argv[++i]);
        } else if (strcmp(argv[i], "-v") == 0) {
            verbose = 1;
        } else if (strcmp(argv[i], "-m") == 0) {
            magnitude_only = 1;
        } else {
            fprintf(stderr,
                    "usage: arb_reference [-p CAP_BITS] [-v] [-m] < 'v1 v2 z [tag]' lines\n"
                    "  -v: the last precision and the seconds per line on stderr\n"
                    "  -m: 'v1 v2 z L_re L_im' lines instead, L = log2 |part| (-inf for 0,\n"
                    "      nan if unresolved), to locate where a part is in range\n");
            return 2;
        }
    }
    char line[512];
    while (fgets(line, sizeof line, stdin)) {
        char zs[128], tag[64] = "r";
        long v1, v2;
        const int n = sscanf(line, "%ld %ld %127s %63s", &v1, &v2, zs, tag);
        if (n < 3 || line[0] == '#') continue;
        const double z = strtod(zs, NULL);
        if (v1 < 0 || v2 < 0 || !isfinite(z)) {
            printf("%ld %ld %a unresolved input\n", v1, v2, z);
            continue;
        }
        if (magnitude_only) {
            double lre, lim;
            magnitudes(v1, v2, z, cap, &lre, &lim);
            printf("%ld %ld %a %.6g %.6g\n", v1, v2, z, lre, lim);
            fflush(stdout);
            continue;
        }
        struct result r;
        const clock_t start = clock();
        evaluate(v1, v2, z, cap, &r);
        if (verbose)
            fprintf(stderr, "%ld %ld %a: %ld bits, %.3f s\n", v1, v2, z, (long)r.bits,
                    (double)(clock() - start) / CLOCKS_PER_SEC);
        if (r.unresolved)
            printf("%ld %ld %a unresolved %s\n", v1, v2, z, r.unresolved);
        else
            printf("%ld %ld %a %a %a %a %s %s\n", v1, v2, z, r.re, r.im, r.dfdz, tag, r.source);
        fflush(stdout);
    }
    flint_cleanup();
    return 0;
}
