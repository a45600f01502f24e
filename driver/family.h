// Per-call quantities shared by the region evaluators, and their signatures.
#ifndef QELM_FAMILY_H
#define QELM_FAMILY_H

#include <cstdint>

namespace qelm {

// Scratch the driver provides: scratch_arrays arrays of `count` doubles each,
// laid out one after the other (array j starts at scratch + j * count), for the
// region's gathered elements.  Nothing passes through it between regions.
constexpr int scratch_arrays = 8;

// Even family (v1 + v2 even, v1 >= v2 >= 1): v1 = 2m + v2.
struct even_constants {
    double v1;             // ordered first order
    double v2;             // ordered second order
    double c_minus_1;      // ((v1 + v2) - 1) * 0.5
    std::int32_t m;        // (v1 - v2) / 2
    std::int32_t v2_int;   // v2 as an integer
    std::int32_t two_m;    // 2m
    std::int32_t two_m_1;  // 2m + 1
    double m_half;         // m + 1/2
    double t_split;        // T in [3, 1000]: 20 at most unless the rays are unsound there
};

// Odd family (v1 + v2 odd, v1 > v2 >= 1): v1 = v2 + 2k + 1.
struct odd_constants {
    double v1;
    double v2;
    double c_minus_1;  // ((v1 + v2) - 1) * 0.5 = v2 + k
    std::int32_t k;    // (v1 - v2 - 1) / 2
};

// Region evaluators.  Each receives the ascending 0-based positions idx[0..count)
// (count >= 1) of the elements of its region and writes w_re (and, for the
// complex regions, w_im and is_real = false) at those positions only.
// Derived integer sums are formed in 64-bit or double, so orders up to
// 2147483647 cannot overflow them.

void eval_even_right_unit(const std::int64_t* idx, std::int64_t count, const double* z,
                          const even_constants& ec, double* scratch, double* w_re);
void eval_even_left_unit(const std::int64_t* idx, std::int64_t count, const double* x_half,
                         const even_constants& ec, double* w_re);
void eval_even_left_interval(const std::int64_t* idx, std::int64_t count, const double* z,
                             const even_constants& ec, double* scratch, double* w_re);
void eval_even_left_ray(const std::int64_t* idx, std::int64_t count, const double* z,
                        const even_constants& ec, double* scratch, double* w_re);
void eval_even_right_interval(const std::int64_t* idx, std::int64_t count, const double* z,
                              const even_constants& ec, double* scratch, double* w_re, double* w_im,
                              bool& is_real);
void eval_even_right_ray(const std::int64_t* idx, std::int64_t count, const double* z,
                         const even_constants& ec, double* scratch, double* w_re, double* w_im,
                         bool& is_real);
void eval_even_branch_point(const std::int64_t* idx, std::int64_t count, const even_constants& ec,
                            double* w_re);

void eval_odd_left_ray(const std::int64_t* idx, std::int64_t count, const double* z,
                       const double* x_half, const odd_constants& oc, double* scratch,
                       double* w_re);
void eval_odd_interval(const std::int64_t* idx, std::int64_t count, const double* z,
                       const odd_constants& oc, double* scratch, double* w_re);
void eval_odd_right_ray(const std::int64_t* idx, std::int64_t count, const double* z,
                        const double* x_half, const odd_constants& oc, double* scratch,
                        double* w_re);
void eval_odd_branch_point(const std::int64_t* idx, std::int64_t count, double* w_re);

// Centre value F(0) = sqrt(pi) Gamma(c) / (Gamma((v1+1)/2) Gamma((v2+1)/2)).
void eval_centre_point(const std::int64_t* idx, std::int64_t count, double v1, double v2,
                       double* w_re);

// T from the four digamma values (even family), in [3, 1000].
double t_split(double v1, std::int32_t m);

// The per-call constants of each family for valid ordered orders v1 >= v2 >= 1
// of that family's parity.
even_constants make_even_constants(double v1, double v2);
odd_constants make_odd_constants(double v1, double v2);

}  // namespace qelm

#endif
