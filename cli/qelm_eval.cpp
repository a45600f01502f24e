// qelm-eval: evaluates F(z) = 2F1(v1, v2; (v1+v2+1)/2; (1+z)/2) from the
// command line, all points in one driver call, one line per point.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "qelm/qelm.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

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
    "the lower side of the branch cut); NaN prints as nan.  Accepts nan, inf,\n"
    "-inf and -0; refuses a number beyond the double range (such as 1e999).\n"
    "Exit status 0 on success, 2 on a malformed or out-of-range number or\n"
    "invalid orders.\n"
    "--version prints the version.\n";

enum class parse_result { ok, malformed, out_of_range };

// Parses a whole token as a double.  Malformed if any character is left over;
// out of range if its magnitude exceeds the largest double (strtod would
// return +-inf for it, a value nobody wrote).  Tiny numbers underflow to the
// nearest double, 0 or subnormal, which is what the caller wrote.
parse_result parse_double(const char* token, double& value) {
    if (*token == '\0') return parse_result::malformed;
    errno = 0;
    char* end = nullptr;
    value = std::strtod(token, &end);
    if (end == token || *end != '\0') return parse_result::malformed;
    if (errno == ERANGE && std::isinf(value)) return parse_result::out_of_range;
    return parse_result::ok;
}

// Parses `token` into `value`, or reports on stderr why it cannot be read as
// a `what` ("order" or "number") and returns false.
bool read_number(const char* token, const char* what, double& value) {
    switch (parse_double(token, value)) {
        case parse_result::ok:
            return true;
        case parse_result::malformed:
            std::fprintf(stderr, "qelm-eval: malformed %s '%s'\n", what, token);
            return false;
        case parse_result::out_of_range:
            std::fprintf(stderr, "qelm-eval: %s '%s' is outside the double range\n", what, token);
            return false;
    }
    return false;
}

// Prints one value with %.17g; NaN as "nan" whatever its sign bit, which
// carries no meaning here (printf would write "-nan" for some NaNs).
void print_value(double value) {
    if (std::isnan(value))
        std::fputs("nan", stdout);
    else
        std::printf("%.17g", value);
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

// On Windows the C runtime writes text streams with \r\n line ends; binary
// mode keeps them \n, so the output is the same bytes on every platform.
void use_plain_line_ends() {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    use_plain_line_ends();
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
        if (!read_number(argv[a], "order", a == 1 ? v1 : v2)) return exit_usage;
    }

    std::vector<double> z;
    if (argc > 3) {
        for (int a = 3; a < argc; ++a) {
            double value = 0.0;
            if (!read_number(argv[a], "number", value)) return exit_usage;
            z.push_back(value);
        }
    } else {
        std::string token;
        while (read_token(stdin, token)) {
            double value = 0.0;
            if (!read_number(token.c_str(), "number", value)) return exit_usage;
            z.push_back(value);
        }
    }

    const std::int64_t n = static_cast<std::int64_t>(z.size());
    std::vector<double> w_re(z.size());
    std::vector<double> w_im(z.size());
    bool is_real = true;
    const qelm::qelm_status status =
        qelm::eval_hyp2f1_vec(v1, v2, z.data(), w_re.data(), w_im.data(), n, is_real);
    if (status != qelm::qelm_ok) {
        std::fprintf(stderr, "qelm-eval: %s\n", qelm::qelm_status_message(status));
        return exit_usage;
    }
    for (std::size_t i = 0; i < z.size(); ++i) {
        print_value(w_re[i]);
        if (!is_real) {
            std::fputc(' ', stdout);
            print_value(w_im[i]);
        }
        std::fputc('\n', stdout);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
