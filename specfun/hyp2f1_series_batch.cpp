// The Gauss series about its largest term, many arguments at once.
//
// Each side of the peak is a recurrence whose every step waits for two or
// three divisions of the step before, so one element runs at the division
// latency.  Here a fixed number of lanes each carry one element's recurrence
// and step together in one loop body: their division chains are independent
// and overlap.  A lane whose element has stopped takes the next element
// waiting, so lanes stay busy however much the term counts differ.  Every
// lane performs the one-element routine's operations in its order and stops
// where it stops, so the results are the same bit for bit.
#include "specfun/hyp2f1_series_batch.h"

#include <cstdint>
#include <limits>

#include "specfun/hyp2f1_series_parts.h"
#include "specfun/lane_pair.h"

namespace qelm {

namespace {

using series_parts::backward_term;
using series_parts::forward_term;
using series_parts::series_peak;
using series_parts::tol;

constexpr int pairs = 4;  // lane pairs in flight
constexpr int lanes = 2 * pairs;
constexpr std::int64_t chunk = 256;  // elements set up at a time
constexpr double max_terms = static_cast<double>(series_parts::max_terms);
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// The sums on one side of the peak, for the elements e = jobs[0..n_jobs):
//   backward: sums[e] = sum_{j<k} t_j / t_k from j = k - 1 down (each such
//     element has k >= 1), stopping at the first term within tol of the sum,
//     after max_terms terms, or after j = 0;
//   forward: sums[e] = sum_{i>k} t_i / t_k (each such element's first ratio
//     t_(k+1) / t_k exceeds tol times itself), stopping at the first term
//     past the first within tol of the sum or after max_terms of them.
// True when some element stopped at max_terms on a term above tol (for the
// backward side, short of j = 0), as in the one-element routine.
// An idle lane computes NaN terms on an index and a count of -Inf, which
// meet none of the stopping tests; its results are never read.  Returns
// early, with sums unfinished, once stop holds.
// With compensated, each sum is summed compensated to tol_compensated (the
// peaks from log-Gamma pairs) and its rounding errors go to comps.
template <bool backward, bool compensated>
bool side_sums(double a, double b, double c, const double* x, const series_peak* peaks,
               const std::int32_t* jobs, std::int64_t n_jobs, double* sums, double* comps,
               const stop_check& stop) {
    constexpr double stop_tol = compensated ? series_parts::tol_compensated : tol;
    lane_pair t[pairs], s[pairs], n[pairs], added[pairs], xl[pairs], comp[pairs];
    std::int32_t owner[lanes] = {};
    std::int64_t next = 0;
    int busy = 0;
    bool any_cut = false;
    // Lane l (component l % 2 of pair l / 2) takes the next element waiting,
    // or goes idle; true if it took one.
    auto take_next = [&](int l) {
        const int g = l / 2, h = l % 2;
        if (next < n_jobs) {
            const std::int32_t e = jobs[next++];
            const double kd = static_cast<double>(peaks[e].k);
            owner[l] = e;
            t[g][h] = backward ? 1.0 : peaks[e].first_forward;
            s[g][h] = backward ? 0.0 : peaks[e].first_forward;
            n[g][h] = backward ? kd - 1.0 : kd + 1.0;
            added[g][h] = 0.0;
            xl[g][h] = x[e];
            comp[g][h] = 0.0;
            return true;
        }
        t[g][h] = nan;
        s[g][h] = nan;
        n[g][h] = -inf;
        added[g][h] = -inf;
        xl[g][h] = 1.0;
        comp[g][h] = 0.0;
        return false;
    };
    for (int l = 0; l < lanes; ++l) busy += take_next(l) ? 1 : 0;
    std::int64_t work = 0;
    while (busy > 0) {
        if (stop_requested_after(stop, work, lanes)) return any_cut;
        lane_mask stops = {0, 0};
        for (int g = 0; g < pairs; ++g) {
            const lane_pair tn = backward ? backward_term(t[g], n[g], a, b, c, xl[g])
                                          : forward_term(t[g], n[g], a, b, c, xl[g]);
            const lane_pair sn =
                compensated ? series_parts::compensated_add(s[g], tn, comp[g]) : s[g] + tn;
            const lane_pair an = added[g] + 1.0;
            const lane_mask small_term = tn <= stop_tol * sn;
            const lane_mask capped = an >= max_terms;
            const lane_mask last_index = n[g] == 0.0;
            // Counted (a true test is -1) rather than or-ed: the compiler keeps
            // this in vector registers.
            stops = stops - small_term - capped;
            if (backward) stops = stops - last_index;
            t[g] = tn;
            s[g] = sn;
            added[g] = an;
            n[g] = backward ? n[g] - 1.0 : n[g] + 1.0;
        }
        if (stops[0] + stops[1] == 0) continue;
        // Which lanes stopped: the same tests on the values just stored (the
        // index has moved on by one).
        for (int l = 0; l < lanes; ++l) {
            const int g = l / 2, h = l % 2;
            const bool small_term = t[g][h] <= stop_tol * s[g][h];
            const bool last_index = backward && n[g][h] == -1.0;
            if (!(small_term || added[g][h] >= max_terms || last_index)) continue;
            any_cut = any_cut || !(small_term || last_index);
            sums[owner[l]] = s[g][h];
            if (compensated) comps[owner[l]] = comp[g][h];
            if (!take_next(l)) --busy;
        }
    }
    return any_cut;
}

}  // namespace

// out[i] = hyp2f1_series(a, b, c, x[i], want_log), chunk by chunk: the peaks
// one element at a time, then both sides' recurrences interleaved.
bool hyp2f1_series_batch(double a, double b, double c, const double* x, std::int64_t count,
                         bool want_log, double* out, const stop_check& stop, const double* x_lo) {
    bool capped = false;
    double xs[chunk];
    series_peak peaks[chunk];
    bool valid[chunk];
    double s_b[chunk], s_f[chunk], c_b[chunk], c_f[chunk];
    std::int32_t back_jobs[chunk], fwd_jobs[chunk];
    series_parts::peak_cache cache;
    series_parts::peak_cache_clear(cache);
    for (std::int64_t base = 0; base < count; base += chunk) {
        if (stop_requested(stop)) return capped;
        const std::int64_t n = count - base < chunk ? count - base : chunk;
        std::int64_t n_back = 0, n_fwd = 0, n_back_pair = 0, n_fwd_pair = 0;
        for (std::int64_t e = 0; e < n; ++e) {
            xs[e] = x[base + e];
            const double lo = x_lo != nullptr ? x_lo[base + e] : 0.0;
            valid[e] =
                series_parts::series_peak_setup(a, b, c, xs[e], want_log, peaks[e], &cache, lo);
            if (!valid[e]) continue;
            capped = capped || peaks[e].index_held;
            s_b[e] = 0.0;
            s_f[e] = peaks[e].first_forward;
            c_b[e] = 0.0;
            c_f[e] = 0.0;
            const bool pair = peaks[e].have_pair;
            const double start_tol = pair ? series_parts::tol_compensated : tol;
            const std::int32_t id = static_cast<std::int32_t>(e);
            if (peaks[e].k >= 1) {
                if (pair) {
                    back_jobs[chunk - 1 - n_back_pair++] = id;
                } else {
                    back_jobs[n_back++] = id;
                }
            }
            if (s_f[e] > start_tol * s_f[e]) {
                if (pair) {
                    fwd_jobs[chunk - 1 - n_fwd_pair++] = id;
                } else {
                    fwd_jobs[n_fwd++] = id;
                }
            }
        }
        // Peaks from log-Gamma pairs (have_pair) are summed compensated; the
        // job lists hold the others from the front and those from the back.
        const bool capped_back =
            side_sums<true, false>(a, b, c, xs, peaks, back_jobs, n_back, s_b, c_b, stop);
        const bool capped_back_pair = side_sums<true, true>(
            a, b, c, xs, peaks, back_jobs + (chunk - n_back_pair), n_back_pair, s_b, c_b, stop);
        const bool capped_fwd =
            side_sums<false, false>(a, b, c, xs, peaks, fwd_jobs, n_fwd, s_f, c_f, stop);
        const bool capped_fwd_pair = side_sums<false, true>(
            a, b, c, xs, peaks, fwd_jobs + (chunk - n_fwd_pair), n_fwd_pair, s_f, c_f, stop);
        capped = capped || capped_back || capped_fwd || capped_back_pair || capped_fwd_pair;
        for (std::int64_t e = 0; e < n; ++e) {
            if (!valid[e]) {
                out[base + e] = nan;
            } else if (peaks[e].have_pair) {
                out[base + e] = series_parts::series_finish_compensated(peaks[e], s_b[e], c_b[e],
                                                                        s_f[e], c_f[e]);
            } else {
                out[base + e] = series_parts::series_finish(peaks[e], s_b[e], s_f[e], want_log);
            }
        }
    }
    return capped;
}

}  // namespace qelm
