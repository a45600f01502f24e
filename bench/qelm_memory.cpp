// Peak resident memory of one library call, for bench/memory.py:
//   qelm-memory V1 V2 N ZLO ZHI [THREADS]
// forms z = linspace(ZLO, ZHI, N), allocates the results as a caller would
// (no imaginary parts where is_real_result says the result is real), calls
// eval_hyp2f1_vec once and prints
//   BASELINE_KB INPUT_KB PEAK_KB IS_REAL SECONDS
// BASELINE_KB: the process's peak resident set after a short warm-up call
// that starts the thread team, before z exists; INPUT_KB: the resident set
// once z is filled; PEAK_KB: the peak resident set during the call (the
// kernel's high-water mark, reset after z is filled).  Linux only: reads
// /proc/self/status and resets the mark through /proc/self/clear_refs.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "qelm/qelm.h"

namespace {

// A "Vm...:  <kB> kB" line of /proc/self/status, in kB; -1 if absent.
long status_kb(const char* key) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    const std::size_t len = std::strlen(key);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, key, len) == 0 && line[len] == ':') {
            kb = std::atol(line + len + 1);
            break;
        }
    }
    std::fclose(f);
    return kb;
}

// Sets the peak resident set (VmHWM) back to the current one.
bool reset_peak() {
    std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f) return false;
    const bool ok = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6 && argc != 7) {
        std::fprintf(stderr, "usage: %s V1 V2 N ZLO ZHI [THREADS]\n", argv[0]);
        return 2;
    }
    const double v1 = std::atof(argv[1]);
    const double v2 = std::atof(argv[2]);
    const std::int64_t n = std::atoll(argv[3]);
    const double z_lo = std::atof(argv[4]);
    const double z_hi = std::atof(argv[5]);
    qelm::eval_options options;
    options.threads = argc > 6 ? std::atoi(argv[6]) : 0;
    if (n < 2) {
        std::fprintf(stderr, "N must be at least 2\n");
        return 2;
    }

    // Warm-up on a few thousand points, long enough to run on the team.
    {
        const std::vector<double> z(8192, 0.5);
        std::vector<double> re(z.size()), im(z.size());
        bool is_real = true;
        std::uint32_t notes = 0;
        qelm::eval_hyp2f1_vec(v1, v2, z.data(), re.data(), im.data(),
                              static_cast<std::int64_t>(z.size()), is_real, notes, options);
    }
    const long baseline_kb = status_kb("VmHWM");

    const std::size_t count = static_cast<std::size_t>(n);
    const std::unique_ptr<double[]> z(new double[count]);
    const double step = (z_hi - z_lo) / static_cast<double>(n - 1);
    for (std::int64_t i = 0; i < n; ++i) z[i] = z_lo + step * static_cast<double>(i);
    z[count - 1] = z_hi;
    const long input_kb = status_kb("VmRSS");
    if (!reset_peak()) {
        std::perror("/proc/self/clear_refs");
        return 2;
    }

    // The results untouched until the call writes them, as fresh memory of a
    // caller's is.
    const bool real_result = qelm::is_real_result(v1, v2, z.get(), n);
    const std::unique_ptr<double[]> re(new double[count]);
    const std::unique_ptr<double[]> im(real_result ? nullptr : new double[count]);
    bool is_real = true;
    std::uint32_t notes = 0;
    const auto t0 = std::chrono::steady_clock::now();
    const qelm::qelm_status status =
        qelm::eval_hyp2f1_vec(v1, v2, z.get(), re.get(), im.get(), n, is_real, notes, options);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const long peak_kb = status_kb("VmHWM");
    if (status != qelm::qelm_ok) {
        std::fprintf(stderr, "%s\n", qelm::qelm_status_message(status));
        return 2;
    }
    // Touch the results, so that the call cannot be taken for dead.
    double sum = 0.0;
    for (std::int64_t i = 0; i < n; i += 4096) sum += re[i];
    std::printf("%ld %ld %ld %d %.6g\n", baseline_kb, input_kb, peak_kb, is_real ? 1 : 0, seconds);
    std::fprintf(stderr, "checksum %g\n", sum);
    return 0;
}
