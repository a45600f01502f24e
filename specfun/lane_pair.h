// Two doubles operated on side by side, each component by its own IEEE
// operation, so that a loop over pairs gives every element exactly the
// arithmetic it gets alone (on x86-64 one SSE2 instruction serves both).
// GCC and Clang provide this as a vector extension; for other compilers (MSVC)
// a plain struct with the same component-wise operations stands in.  Masks
// hold -1 for true and 0 for false in each component.  Where a loop has a
// copy for AVX2 (specfun/isa_dispatch.h), four doubles side by side
// (lane_quad) serve it; a loop written once for either width asks its lane
// type through lane_traits.
#ifndef QELM_LANE_PAIR_H
#define QELM_LANE_PAIR_H

#include <cmath>
#include <cstdint>
#include <cstring>

#include "specfun/double_double.h"
#include "specfun/isa_dispatch.h"

#if (defined(__GNUC__) || defined(__clang__)) && !defined(QELM_NO_VECTOR_EXTENSIONS)

namespace qelm {

typedef double lane_pair __attribute__((vector_size(16)));
typedef std::int64_t lane_mask __attribute__((vector_size(16)));

// Component-wise m ? a : b, as bit operations (a cast between vector types of
// one size keeps the bits): SSE2 has no 64-bit integer compare, which the
// conditional operator would need.
inline lane_pair lane_select(lane_mask m, lane_pair a, lane_pair b) {
    return (lane_pair)(((lane_mask)a & m) | ((lane_mask)b & ~m));
}

// Component-wise |a| (the sign bit cleared, as fabs).
inline lane_pair lane_abs(lane_pair a) {
    const lane_mask magnitude = {INT64_MAX, INT64_MAX};
    return (lane_pair)((lane_mask)a & magnitude);
}

// The pairs' unsigned 64-bit integers (lane_traits' bits), and for the
// elementary functions in lanes: table[i], a double of |n| < 2^31 and an
// integer of an integral |v| < 2^31, component by component (as the forms
// for doubles below).
#define QELM_LANE_VECTORS 1
typedef std::uint64_t lane_pair_bits __attribute__((vector_size(16)));

inline lane_pair lanes_gather(const double* table, const lane_pair_bits& i) {
    return lane_pair{table[i[0]], table[i[1]]};
}
inline lane_pair lanes_of_small_int(const lane_mask& n) {
    return __builtin_convertvector(n, lane_pair);
}
inline lane_mask lanes_to_small_int(const lane_pair& v) {
    return __builtin_convertvector(v, lane_mask);
}

}  // namespace qelm

#else

// Plain structs: no integer lanes.
#define QELM_LANE_VECTORS 0

namespace qelm {

struct lane_pair {
    double v[2];
    double& operator[](std::int64_t i) { return v[i]; }
    double operator[](std::int64_t i) const { return v[i]; }
};

struct lane_mask {
    std::int64_t v[2];
    std::int64_t& operator[](std::int64_t i) { return v[i]; }
    std::int64_t operator[](std::int64_t i) const { return v[i]; }
};

#define QELM_LANE_ARITH(op)                                     \
    inline lane_pair operator op(lane_pair a, lane_pair b) {    \
        return lane_pair{{a.v[0] op b.v[0], a.v[1] op b.v[1]}}; \
    }                                                           \
    inline lane_pair operator op(lane_pair a, double b) {       \
        return lane_pair{{a.v[0] op b, a.v[1] op b}};           \
    }                                                           \
    inline lane_pair operator op(double a, lane_pair b) {       \
        return lane_pair{{a op b.v[0], a op b.v[1]}};           \
    }
QELM_LANE_ARITH(+)
QELM_LANE_ARITH(-)
QELM_LANE_ARITH(*)
QELM_LANE_ARITH(/)
#undef QELM_LANE_ARITH

#define QELM_LANE_COMPARE(op)                                                     \
    inline lane_mask operator op(lane_pair a, lane_pair b) {                      \
        return lane_mask{{a.v[0] op b.v[0] ? -1 : 0, a.v[1] op b.v[1] ? -1 : 0}}; \
    }                                                                             \
    inline lane_mask operator op(lane_pair a, double b) {                         \
        return lane_mask{{a.v[0] op b ? -1 : 0, a.v[1] op b ? -1 : 0}};           \
    }                                                                             \
    inline lane_mask operator op(double a, lane_pair b) {                         \
        return lane_mask{{a op b.v[0] ? -1 : 0, a op b.v[1] ? -1 : 0}};           \
    }
QELM_LANE_COMPARE(<)
QELM_LANE_COMPARE(<=)
QELM_LANE_COMPARE(>)
QELM_LANE_COMPARE(>=)
QELM_LANE_COMPARE(==)
QELM_LANE_COMPARE(!=)
#undef QELM_LANE_COMPARE

#define QELM_MASK_OP(op)                                        \
    inline lane_mask operator op(lane_mask a, lane_mask b) {    \
        return lane_mask{{a.v[0] op b.v[0], a.v[1] op b.v[1]}}; \
    }
QELM_MASK_OP(+)
QELM_MASK_OP(-)
QELM_MASK_OP(&)
QELM_MASK_OP(|)
#undef QELM_MASK_OP

inline lane_mask operator~(lane_mask a) {
    return lane_mask{{~a.v[0], ~a.v[1]}};
}

inline lane_pair lane_select(lane_mask m, lane_pair a, lane_pair b) {
    return lane_pair{{m.v[0] ? a.v[0] : b.v[0], m.v[1] ? a.v[1] : b.v[1]}};
}

inline lane_pair lane_abs(lane_pair a) {
    return lane_pair{{std::fabs(a.v[0]), std::fabs(a.v[1])}};
}

}  // namespace qelm

#endif

namespace qelm {

// Two consecutive doubles of an array (any alignment) as a pair, and back.
inline lane_pair lane_load(const double* p) {
    lane_pair v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void lane_store(double* p, lane_pair v) {
    std::memcpy(p, &v, sizeof v);
}

// One double as a lane of its own, for loops written once for lanes and
// doubles: the correctly rounded square root, floor (exact) and m ? a : b.
inline double lane_sqrt(double v) {
    return std::sqrt(v);
}
inline double lane_floor(double v) {
    return std::floor(v);
}
inline double lane_select(bool m, double a, double b) {
    return m ? a : b;
}

// Whether any (all) components of a mask hold true.
inline bool lane_any(lane_mask m) {
    return (m[0] | m[1]) != 0;
}
inline bool lane_all(lane_mask m) {
    return (m[0] & m[1]) != 0;
}

// What a loop written once for lanes of any width asks of its lane type V:
// the number of doubles, the mask type of its comparisons and (where the
// lanes have them) the types of the same number of 64-bit integers, signed
// (ints) and unsigned (bits).  A double is a lane of its own.
template <typename V>
struct lane_traits;

template <>
struct lane_traits<double> {
    static constexpr int width = 1;
    using mask = bool;
    using ints = std::int64_t;
    using bits = std::uint64_t;
};
template <typename V>
using lane_ints = typename lane_traits<V>::ints;
template <typename V>
using lane_bits = typename lane_traits<V>::bits;

// The doubles whose bits are b, and the bits of the doubles v, lane by lane
// (b of lane_bits<V> or lane_ints<V>).
template <typename V, typename B>
inline V lanes_from_bits(const B& b) {
    static_assert(sizeof(V) == sizeof(B), "one 64-bit integer a double");
    V v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}
template <typename V>
inline lane_bits<V> lanes_bits_of(const V& v) {
    lane_bits<V> b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// c in every lane.
template <typename V>
inline V lanes_of(double c) {
    if constexpr (lane_traits<V>::width == 1) {
        return c;
    } else {
        V v{};
        for (int l = 0; l < lane_traits<V>::width; ++l) v[l] = c;
        return v;
    }
}

// table[i], lane by lane; |n| as a double for |n| < 2^31; an integral v with
// |v| < 2^31 as an integer; |v|.
inline double lanes_gather(const double* table, std::uint64_t i) {
    return table[i];
}
inline double lanes_of_small_int(std::int64_t n) {
    return static_cast<double>(n);
}
inline std::int64_t lanes_to_small_int(double v) {
    return static_cast<std::int64_t>(v);
}
inline double lane_abs(double v) {
    return std::fabs(v);
}

template <>
struct lane_traits<lane_pair> {
    static constexpr int width = 2;
    using mask = lane_mask;
#if QELM_LANE_VECTORS
    using ints = lane_mask;
    using bits = lane_pair_bits;
#endif
};

// W = lane_traits<V>::width consecutive doubles of an array (any alignment)
// as lanes, and back; W consecutive masks of 64 bits into an array.
template <typename V>
inline V lanes_load(const double* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <typename V>
inline void lanes_store(double* p, const V& v) {
    std::memcpy(p, &v, sizeof v);
}
template <typename M>
inline void mask_store(std::int64_t* p, const M& m) {
    std::memcpy(p, &m, sizeof m);
}

}  // namespace qelm

#if QELM_ISA_DISPATCH && defined(__GNUC__) && !defined(__clang__) && \
    !defined(QELM_NO_VECTOR_EXTENSIONS)

#include <immintrin.h>

// Four doubles side by side, for the copies of a loop compiled for AVX2
// (specfun/isa_dispatch.h): one instruction serves all four.  Its functions
// are compiled for AVX2 alone, and run only where use_avx2_fma() holds.
// GCC only: a loop written once for any lanes runs through helpers without
// a target of their own, which GCC inlines into the AVX2 copy, while Clang
// rejects their four-double arguments before inlining (their calling
// convention differs without AVX); with Clang the pairs serve.
#define QELM_LANE_QUAD 1

namespace qelm {

typedef double lane_quad __attribute__((vector_size(32)));
typedef std::int64_t lane_quad_mask __attribute__((vector_size(32)));
typedef std::uint64_t lane_quad_bits __attribute__((vector_size(32)));

template <>
struct lane_traits<lane_quad> {
    static constexpr int width = 4;
    using mask = lane_quad_mask;
    using ints = lane_quad_mask;
    using bits = lane_quad_bits;
};

// The exact product error (double_double.h's two_prod_of) lane by lane:
// a*b - p rounded once, p = fl(a * b).
template <>
struct fused_product<lane_quad> {
    QELM_TARGET_AVX2_FMA static lane_quad error(const lane_quad& a, const lane_quad& b,
                                                const lane_quad& p) {
        return _mm256_fmsub_pd(a, b, p);
    }
};

// As the lanes_ functions for doubles above, lane by lane.
QELM_TARGET_AVX2_FMA inline lane_quad lanes_gather(const double* table, const lane_quad_bits& i) {
    return _mm256_i64gather_pd(table, reinterpret_cast<__m256i>(i), sizeof(double));
}
QELM_TARGET_AVX2_FMA inline lane_quad lanes_of_small_int(const lane_quad_mask& n) {
    // The low halves of the four integers, side by side, converted exactly.
    const __m256i low_halves = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
    const __m256i packed = _mm256_permutevar8x32_epi32(reinterpret_cast<__m256i>(n), low_halves);
    return _mm256_cvtepi32_pd(_mm256_castsi256_si128(packed));
}
QELM_TARGET_AVX2_FMA inline lane_quad_mask lanes_to_small_int(const lane_quad& v) {
    return reinterpret_cast<lane_quad_mask>(_mm256_cvtepi32_epi64(_mm256_cvttpd_epi32(v)));
}
QELM_TARGET_AVX2_FMA inline lane_quad lane_abs(const lane_quad& a) {
    const lane_quad_mask magnitude = {INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX};
    return (lane_quad)((lane_quad_mask)a & magnitude);
}

// Component-wise m ? a : b, as bit operations.
QELM_TARGET_AVX2_FMA inline lane_quad lane_select(lane_quad_mask m, lane_quad a, lane_quad b) {
    return (lane_quad)(((lane_quad_mask)a & m) | ((lane_quad_mask)b & ~m));
}

// Component-wise correctly rounded square root, and floor (exact).
QELM_TARGET_AVX2_FMA inline lane_quad lane_sqrt(lane_quad v) {
    return _mm256_sqrt_pd(v);
}
QELM_TARGET_AVX2_FMA inline lane_quad lane_floor(lane_quad v) {
    return _mm256_round_pd(v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
}

// Whether any (all) components hold true: the sign bits of the four lanes.
QELM_TARGET_AVX2_FMA inline bool lane_any(lane_quad_mask m) {
    return _mm256_movemask_pd(_mm256_castsi256_pd(reinterpret_cast<__m256i>(m))) != 0;
}
QELM_TARGET_AVX2_FMA inline bool lane_all(lane_quad_mask m) {
    return _mm256_movemask_pd(_mm256_castsi256_pd(reinterpret_cast<__m256i>(m))) == 0xf;
}

}  // namespace qelm

#else
#define QELM_LANE_QUAD 0
#endif

#endif
