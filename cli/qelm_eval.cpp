// qelm-eval: evaluates F(z) = 2F1(v1, v2; (v1+v2+1)/2; (1+z)/2) from the
// command line, all points in one driver call, one line per point.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "qelm/qelm.h"

#ifndef QELM_VERSION
#define QELM_VERSION "unknown"
#endif

namespace {

constexpr int exit_usage = 2;

const char* const usage_text =
    "usage: qelm-eval V1 V2 [Z ...]\n"
    "\n"
    "Evaluates F(z) = 2F1(V1, V2; (V1+V2+1)/2; (1+z)/2) for nonnegative integer\n"
    "orders V1, V2 at every Z given, or, with no Z arguments, at every\n"
    "whitespace-separated number read from standard input.  All points are\n"
    "evaluated in one call.  Prints one line per point with %.17g: the value when\n"
    "the result is real, 'RE IM' when it is complex (even V1+V2 with some z > 1;\n"
    "the lower side of the branch cut).  Accepts nan, inf, -inf and -0.\n"
    "Exit status 0 on success, 2 on a malformed number or invalid orders.\n"
    "--version prints the version.\n";

// Parses a whole token as a double; false if any character is left over.
bool parse_double(const char* token, double& value) {
    if (*token == '\0') return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtod(token, &end);
    // Overflowing literals become +-inf and tiny ones underflow; both are the
    // nearest doubles, which is what the caller wrote.
    return end != token && *end == '\0';
}

bool read_token(std::FILE* in, std::string& token) {
    token.clear();
    int ch;
    while ((ch = std::fgetc(in)) != EOF && std::strchr(" \t\n\r\f\v", ch) != nullptr) {
    }
    if (ch == EOF) return false;
    do {
        token.push_back(static_cast<char>(ch));
    } while ((ch = std::fgetc(in)) != EOF && std::strchr(" \t\n\r\f\v", ch) == nullptr);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage_text, stdout);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("qelm-eval %s\n", QELM_VERSION);
        return 0;
    }
    if (argc < 3) {
        std::fputs(usage_text, stderr);
        return exit_usage;
    }
    double v1 = 0.0;
    double v2 = 0.0;
    for (int a = 1; a <= 2; ++a) {
        if (!parse_double(argv[a], a == 1 ? v1 : v2)) {
            std::fprintf(stderr, "qelm-eval: malformed order '%s'\n", argv[a]);
            return exit_usage;
        }
    }

    std::vector<double> z;
    if (argc > 3) {
        for (int a = 3; a < argc; ++a) {
            double value = 0.0;
            if (!parse_double(argv[a], value)) {
                std::fprintf(stderr, "qelm-eval: malformed number '%s'\n", argv[a]);
                return exit_usage;
            }
            z.push_back(value);
        }
    } else {
        std::string token;
        while (read_token(stdin, token)) {
            double value = 0.0;
            if (!parse_double(token.c_str(), value)) {
                std::fprintf(stderr, "qelm-eval: malformed number '%s'\n", token.c_str());
                return exit_usage;
            }
            z.push_back(value);
        }
    }

    const std::int64_t n = static_cast<std::int64_t>(z.size());
    std::vector<double> w_re(z.size(), 0.0);
    std::vector<double> w_im(z.size(), 0.0);
    bool is_real = true;
    const qelm::qelm_status status =
        qelm::eval_hyp2f1_vec(v1, v2, z.data(), w_re.data(), w_im.data(), n, is_real);
    if (status != qelm::qelm_ok) {
        std::fprintf(stderr, "qelm-eval: %s\n", qelm::qelm_status_message(status));
        return exit_usage;
    }
    for (std::size_t i = 0; i < z.size(); ++i) {
        if (is_real)
            std::printf("%.17g\n", w_re[i]);
        else
            std::printf("%.17g %.17g\n", w_re[i], w_im[i]);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
