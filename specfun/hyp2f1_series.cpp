// Gauss series 2F1(a, b; c; x) = sum t_n, t_n = (a)_n (b)_n / ((c)_n n!) x^n,
// for a, b, c > 0 and 0 <= x < 1, summed outward from its largest term t_k:
// 2F1 = t_k (1 + sum_{n<k} t_n/t_k + sum_{n>k} t_n/t_k).  ln t_k is formed in
// closed form, ln[(a)_k (b)_k/(c)_k] from Gamma or log-Gamma values and
// ln(x^k/k!) by Loader's saddle-point form, so that neither the terms nor
// their sum overflow when the peak is high.
#include <cmath>
#include <cstdint>
#include <limits>

#include "specfun/specfun.h"
#include "specfun/stirling_coeffs.h"

namespace qelm {

namespace {

constexpr double tol = 1e-16;               // relative stopping tolerance
constexpr std::int64_t max_terms = 50000;   // cap on each side of the peak
constexpr double gamma_limit = 10.0;        // Gamma path below this
constexpr double tiny = 4.450147717014403e-308;  // 2^-1021
constexpr double peak_limit = 2147483648.0;      // 2^31: k must stay below

// Floor of the positive root of
// (1 - x) k^2 + (c - 1 - (a + b - 2) x) k - (a - 1)(b - 1) x = 0, the index
// where t_k / t_(k-1) = 1, as a double; 0 when already t_1 <= t_0 (the root
// exceeds 1 whenever t_1 > t_0).
double peak_root(double a, double b, double c, double x) {
  if (!(x > c / (a * b))) return 0.0;
  const double p = 1.0 - c + (a + b - 2.0) * x;
  return std::floor((p + std::sqrt(p * p + (a - 1.0) * 4.0 * (b - 1.0) * x * (1.0 - x))) /
                    (2.0 * (1.0 - x)));
}

}  // namespace

// 2F1(a, b; c; x) for a, b, c > 0 and 0 <= x < 1 (ln 2F1 when want_log).
double hyp2f1_series(double a, double b, double c, double x, bool want_log) {
  // The peak index is a 32-bit integer.  A root outside that range (only
  // for parameters around 1e8 and beyond, or x outside [0, 1)) is held at
  // the nearest end of the range; a NaN root has no peak and gives NaN.
  const double root = peak_root(a, b, c, x);
  if (std::isnan(root)) return std::numeric_limits<double>::quiet_NaN();
  std::int32_t k;
  if (root >= peak_limit) {
    k = std::numeric_limits<std::int32_t>::max();
  } else if (root < -peak_limit) {
    k = std::numeric_limits<std::int32_t>::min();
  } else {
    k = static_cast<std::int32_t>(root);
  }
  const double kd = static_cast<double>(k);

  // g = ln[(a)_k (b)_k / (c)_k].
  double g;
  if (k < 10 && a < gamma_limit && b < gamma_limit && c < gamma_limit) {
    g = std::log(((((gamma_fn(a + kd) / gamma_fn(a)) * gamma_fn(b + kd)) / gamma_fn(b)) *
                  gamma_fn(c)) /
                 gamma_fn(c + kd));
  } else {
    g = ((((log_gamma(a + kd) - log_gamma(a)) + log_gamma(b + kd)) - log_gamma(b)) +
         log_gamma(c)) -
        log_gamma(c + kd);
  }

  // ln t_k = g + ln(x^k / k!), with
  // ln(x^k / k!) = x - ln sqrt(2 pi) - ln(k)/2 - delta(k) - bd0(k, x).
  double ln_tk = g;
  if (kd > tiny * x) {
    ln_tk = g - half_log_2pi - 0.5 * std::log(kd) - stirling_err(k) - deviance_term(k, x) + x;
  }

  // Backward: t_j / t_k for j = k-1 down to 0, each from the next by the
  // ratio t_j / t_(j+1).
  double s_b = 0.0;
  if (k >= 1) {
    double t = 1.0;
    std::int64_t added = 0;
    for (std::int64_t j = static_cast<std::int64_t>(k) - 1; j >= 0; --j) {
      const double jd = static_cast<double>(j);
      t = t * static_cast<double>(j + 1) * (c + jd) / (a + jd) / (jd + b) / x;
      s_b = s_b + t;
      ++added;
      if (t <= tol * s_b || added >= max_terms) break;
    }
  }

  // Forward: t_(i+1) / t_k for i = k, k+1, ...
  double t = (a + kd) * x * (b + kd) / (c + kd) / (kd + 1.0);
  double s_f = t;
  if (t > tol * t) {
    std::int64_t added = 0;
    for (std::int64_t i = static_cast<std::int64_t>(k) + 1;; ++i) {
      const double id = static_cast<double>(i);
      t = t * x * (a + id) * (b + id) / (c + id) / static_cast<double>(i + 1);
      s_f = s_f + t;
      ++added;
      if (t <= tol * s_f || added >= max_terms) break;
    }
  }

  if (!want_log) return std::exp(ln_tk) * ((s_b + 1.0) + s_f);
  return log1p_acc(s_b + s_f) + ln_tk;
}

}  // namespace qelm
