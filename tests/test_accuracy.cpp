// Accuracy of every region against high-precision reference values.
//
// Two data sets, each with F correctly rounded to double and bounds of its own:
// - main: tests/data/accuracy_cases.txt, a few thousand cases (order pairs from
//   (1, 1) to the thousands, points in every region, at and next to every
//   boundary, far out and at sign changes of F), made by `tools/reference.py
//   --generate` (mpmath at two working precisions for the even family, exact
//   rational arithmetic for the odd one), bounds in accuracy_bounds.txt;
// - large: tests/data/accuracy_cases_large.txt, orders up to 10^4 in every
//   region and the cases users reported, made by `tools/reference_large.py
//   --generate` (Arb's ball arithmetic), bounds in accuracy_bounds_large.txt.
// Each order pair is evaluated in one driver call, as users call it.  The
// error of each part is measured in units in the last place of the reference
// and checked against the bound of its family, region, order class and part,
// set just above the measured peak by tools/accuracy_report (which also writes
// docs/accuracy.md from the same measurements, taken by this test with
// QELM_ACCURACY_DUMP set).
//
// Close to a zero of F (odd family, z > 1; the data marks those cases with F'(z))
// the relative error is meaningless; there the error is |got - ref| / (|F'(z)| ulp(z)):
// the number of ulps by which z would have to move to explain it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/family_constants.h"
#include "qelm/qelm.h"
#include "test_util.h"

namespace {

using qelm_test::ulp_of;

// Where the data files are: the build passes QELM_TEST_DATA_DIR; otherwise the
// data directory next to this source file.
std::string data_dir() {
#ifdef QELM_TEST_DATA_DIR
    return QELM_TEST_DATA_DIR;
#else
    const std::string here = __FILE__;
    const std::size_t slash = here.find_last_of('/');
    return (slash == std::string::npos ? std::string(".") : here.substr(0, slash)) + "/data";
#endif
}

struct accuracy_case {
    double v1, v2, z;
    double re, im;  // reference, correctly rounded
    double dfdz;    // F'(z) next to a zero of F, else 0
    std::string tag;
};

// One measured part of one case.
struct measurement {
    std::string key;  // "family region class part"
    const accuracy_case* c;
    double got;
    double ref;
    bool range_check;   // reference outside the double range (Inf or 0)
    double err;         // ulps (or ulps of z next to a zero); NaN for range checks
    std::string wrong;  // why the value is plainly wrong, empty if it is not
};

std::vector<accuracy_case> load_cases(const std::string& path) {
    std::vector<accuracy_case> cases;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        std::string v1, v2, z, re, im, d, tag;
        ls >> v1 >> v2 >> z >> re >> im >> d >> tag;
        accuracy_case c;
        c.v1 = std::strtod(v1.c_str(), nullptr);
        c.v2 = std::strtod(v2.c_str(), nullptr);
        c.z = std::strtod(z.c_str(), nullptr);
        c.re = std::strtod(re.c_str(), nullptr);
        c.im = std::strtod(im.c_str(), nullptr);
        c.dfdz = std::strtod(d.c_str(), nullptr);
        c.tag = tag;
        cases.push_back(c);
    }
    return cases;
}

// A part of one case: (v1, v2, z, "re" or "im").
using case_part = std::tuple<double, double, double, std::string>;

// A bounds file: "family region order-class part bound" lines, and the known
// faults of today's code that tools/accuracy_report lists there so that the test
// holds the line on everything else ("fault V1 V2 Z PART": a plainly wrong part or
// a wrong Inf/0; "noted V1 V2": a call whose notes are not empty).
struct bounds_file {
    std::map<std::string, double> bounds;
    std::set<case_part> faults;
    std::set<std::pair<double, double>> noted;
};

bounds_file load_bounds(const std::string& path) {
    bounds_file b;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        std::string first;
        ls >> first;
        if (first == "fault") {
            std::string v1, v2, z, part;
            if (ls >> v1 >> v2 >> z >> part)
                b.faults.insert({std::strtod(v1.c_str(), nullptr), std::strtod(v2.c_str(), nullptr),
                                 std::strtod(z.c_str(), nullptr), part});
        } else if (first == "noted") {
            double v1 = 0.0, v2 = 0.0;
            if (ls >> v1 >> v2) b.noted.insert({v1, v2});
        } else {
            std::string region, order_class, part;
            double bound = 0.0;
            if (ls >> region >> order_class >> part >> bound)
                b.bounds[first + " " + region + " " + order_class + " " + part] = bound;
        }
    }
    return b;
}

const char* order_class(double v1) {
    if (v1 <= 10.0) return "v1<=10";
    if (v1 <= 100.0) return "v1<=100";
    if (v1 <= 1000.0) return "v1<=1000";
    return "v1>1000";
}

// A region's row name without its family's prefix ("even_left_ray" ->
// "left_ray"), as the bounds file names it.
std::string short_name(const char* row_name) {
    const std::string name = row_name;
    return name.substr(name.find('_') + 1);
}

// The region that evaluates z, by the driver's region tables (the centre
// z = 0 last, over any row).
std::string region_of(bool even, double z, double t) {
    if (z == 0.0) return "centre";
    const int r = even ? qelm::even_region_of(z, t) : qelm::odd_region_of(z);
    if (r == (even ? qelm::even_region_count : qelm::odd_region_count)) return "none";
    return short_name(even ? qelm::even_region_table[r].name : qelm::odd_region_table[r].name);
}

bool is_normal(double x) {
    return std::isfinite(x) && std::fabs(x) >= std::numeric_limits<double>::min();
}

measurement measure(const std::string& key, const accuracy_case& c, double got, double ref) {
    measurement m{key, &c, got, ref, false, std::numeric_limits<double>::quiet_NaN(), ""};
    if (std::isnan(got)) {
        m.wrong = "NaN";
        m.err = std::numeric_limits<double>::infinity();
        return m;
    }
    const bool near_zero = c.dfdz != 0.0 && std::isfinite(c.dfdz);
    if (!near_zero && (!std::isfinite(ref) || ref == 0.0)) {
        // Outside the double range: the correctly signed Inf or 0.
        m.range_check = true;
        if (!(got == ref && std::signbit(got) == std::signbit(ref)))
            m.wrong = "not the signed Inf or 0";
        return m;
    }
    if (near_zero) {  // an exact zero of F included
        m.err = std::fabs(got - ref) / (std::fabs(c.dfdz) * ulp_of(c.z));
    } else {
        m.err = std::fabs(got - ref) / ulp_of(ref);
        if (is_normal(ref)) {
            if (!std::isfinite(got) || got == 0.0)
                m.wrong = "Inf or 0 for a normal value";
            else if (std::signbit(got) != std::signbit(ref))
                m.wrong = "wrong sign";
            else if (std::fabs(got - ref) > 1e-8 * std::fabs(ref))
                m.wrong = "relative error above 1e-8";
        }
    }
    if (!std::isfinite(m.err)) m.err = std::numeric_limits<double>::infinity();
    return m;
}

// A call whose notes were not empty.
struct noted_call {
    double v1, v2;
    std::uint32_t notes;
};

// Evaluates every order pair of the data in one call and measures each part;
// the calls whose notes were not empty are listed in noted.
std::vector<measurement> measure_all(const std::vector<accuracy_case>& cases,
                                     std::vector<noted_call>& noted) {
    std::vector<measurement> out;
    std::size_t begin = 0;
    while (begin < cases.size()) {
        std::size_t end = begin;
        while (end < cases.size() && cases[end].v1 == cases[begin].v1 &&
               cases[end].v2 == cases[begin].v2)
            ++end;
        const std::size_t n = end - begin;
        std::vector<double> z(n), re(n, 0.0), im(n, 0.0);
        for (std::size_t i = 0; i < n; ++i) z[i] = cases[begin + i].z;
        double v1 = cases[begin].v1, v2 = cases[begin].v2;
        bool is_real = true;
        std::uint32_t notes = qelm::qelm_note_none;
        const qelm::qelm_status s = qelm::eval_hyp2f1_vec(
            v1, v2, z.data(), re.data(), im.data(), static_cast<std::int64_t>(n), is_real, notes);
        EXPECT_EQ(s, qelm::qelm_ok);
        if (notes != qelm::qelm_note_none) noted.push_back({v1, v2, notes});
        const bool even = std::fmod(v1 + v2, 2.0) == 0.0;
        const double t = even ? qelm::make_even_constants(v1, v2).t_split : 0.0;
        const std::string fam = even ? "even" : "odd";
        const std::string cls = order_class(v1);
        for (std::size_t i = 0; i < n; ++i) {
            const accuracy_case& c = cases[begin + i];
            std::string region = region_of(even, c.z, t);
            if (c.dfdz != 0.0) region += "_zero";
            const bool complex_part = even && c.z > 1.0;
            out.push_back(measure(fam + " " + region + " " + cls + " re", c, re[i], c.re));
            if (complex_part) {
                out.push_back(measure(fam + " " + region + " " + cls + " im", c, im[i], c.im));
            } else {
                EXPECT_EQ(im[i], 0.0) << "imaginary part where F is real, (" << c.v1 << ", " << c.v2
                                      << ") at z = " << c.z;
            }
        }
        begin = end;
    }
    return out;
}

std::string describe(const measurement& m) {
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "[%s] (v1, v2) = (%.0f, %.0f), z = %.17g (%a): got %.17g, want %.17g",
                  m.key.c_str(), m.c->v1, m.c->v2, m.c->z, m.c->z, m.got, m.ref);
    return buf;
}

// A data set: its name (the dump's first field), its cases and its bounds.
struct data_set {
    const char* name;
    const char* cases_file;
    const char* bounds_file;
};
const data_set data_sets[] = {
    {"main", "accuracy_cases.txt", "accuracy_bounds.txt"},
    {"large", "accuracy_cases_large.txt", "accuracy_bounds_large.txt"},
};

void PrintTo(const data_set& set, std::ostream* os) {
    *os << set.name;
}

struct measured_set {
    std::vector<accuracy_case> cases;
    bounds_file bounds;
    std::vector<measurement> results;  // point into cases
    std::vector<noted_call> noted;
};

// The case and part a measurement is of.
case_part part_of(const measurement& m) {
    return {m.c->v1, m.c->v2, m.c->z, m.key.substr(m.key.rfind(' ') + 1)};
}

// Appends every measured part of the set to the file named by QELM_ACCURACY_DUMP
// (for tools/accuracy_report), one line each, and every noted call.
void dump(const data_set& set, const measured_set& m) {
    const char* path = std::getenv("QELM_ACCURACY_DUMP");
    if (path == nullptr) return;
    std::FILE* f = std::fopen(path, "a");
    if (f == nullptr) return;
    for (const measurement& r : m.results) {
        std::fprintf(f, "%s %s %s %.6g %.0f %.0f %a %s\n", set.name, r.key.c_str(),
                     r.range_check ? "range" : "ulps", r.err, r.c->v1, r.c->v2, r.c->z,
                     r.wrong.empty() ? "ok" : "WRONG");
    }
    for (const noted_call& n : m.noted)
        std::fprintf(f, "%s noted %.0f %.0f %u\n", set.name, n.v1, n.v2, n.notes);
    std::fclose(f);
}

// The measurements of a data set, taken once per test program.
const measured_set& measured(const data_set& set) {
    static std::map<std::string, std::unique_ptr<measured_set>> cache;
    std::unique_ptr<measured_set>& m = cache[set.name];
    if (!m) {
        m = std::make_unique<measured_set>();
        m->cases = load_cases(data_dir() + "/" + set.cases_file);
        m->bounds = load_bounds(data_dir() + "/" + set.bounds_file);
        m->results = measure_all(m->cases, m->noted);
        dump(set, *m);
    }
    return *m;
}

class Accuracy : public ::testing::TestWithParam<data_set> {
  protected:
    void SetUp() override {
        const measured_set& m = measured(GetParam());
        cases_ = &m.cases;
        bounds_ = &m.bounds.bounds;
        results_ = &m.results;
        noted_ = &m.noted;
        known_ = &m.bounds;
    }
    // A fault of today's code listed in the bounds file.
    bool known_fault(const measurement& m) const { return known_->faults.count(part_of(m)) > 0; }
    const std::vector<accuracy_case>* cases_ = nullptr;
    const std::map<std::string, double>* bounds_ = nullptr;
    const std::vector<measurement>* results_ = nullptr;
    const std::vector<noted_call>* noted_ = nullptr;
    const bounds_file* known_ = nullptr;
};

INSTANTIATE_TEST_SUITE_P(DataSets, Accuracy, ::testing::ValuesIn(data_sets),
                         [](const ::testing::TestParamInfo<data_set>& set) {
                             return std::string(set.param.name);
                         });

TEST_P(Accuracy, DataCoverBothFamiliesAndEveryRegion) {
    ASSERT_GT(cases_->size(), 1000u) << "reference data missing in " << data_dir();
    std::map<std::string, int> regions;
    for (const measurement& m : *results_) {
        const std::string fam_region = m.key.substr(0, m.key.find(' ', m.key.find(' ') + 1));
        ++regions[fam_region];
    }
    std::vector<std::string> wanted = {"even centre", "odd centre", "odd right_ray_zero"};
    // The rows of z = +-Inf write exact limits, which the finite reference
    // data do not sample (tests/test_nan_infinity.cpp checks them).
    const auto finite_row = [](const char* name) {
        return std::string(name).find("infinity") == std::string::npos;
    };
    for (const auto& row : qelm::even_region_table)
        if (finite_row(row.name)) wanted.push_back("even " + short_name(row.name));
    for (const auto& row : qelm::odd_region_table)
        if (finite_row(row.name)) wanted.push_back("odd " + short_name(row.name));
    for (const std::string& r : wanted) EXPECT_GT(regions[r], 0) << r;
}

TEST_P(Accuracy, NoResultIsPlainlyWrong) {
    int wrong = 0;
    for (const measurement& m : *results_) {
        if (m.wrong.empty() || m.range_check || known_fault(m)) continue;
        ++wrong;
        ADD_FAILURE() << m.wrong << ": " << describe(m);
    }
    EXPECT_EQ(wrong, 0);
}

// The bounds hold for converged values: no series of the data stops at its
// term cap (but in the calls listed as noted in the bounds file).
TEST_P(Accuracy, NoCallIsNoted) {
    for (const noted_call& n : *noted_) {
        if (known_->noted.count({n.v1, n.v2}) == 0)
            ADD_FAILURE() << "(" << n.v1 << ", " << n.v2 << "): notes " << n.notes;
    }
}

TEST_P(Accuracy, ValuesOutsideTheDoubleRangeAreSignedInfOrZero) {
    int checked = 0;
    for (const measurement& m : *results_) {
        if (!m.range_check) continue;
        ++checked;
        EXPECT_TRUE(m.wrong.empty() || known_fault(m)) << m.wrong << ": " << describe(m);
    }
    EXPECT_GT(checked, 0);
}

TEST_P(Accuracy, ErrorsWithinTheBoundsOfTheirRegion) {
    std::set<std::string> missing;
    for (const measurement& m : *results_) {
        if (m.range_check || known_fault(m)) continue;
        const auto b = bounds_->find(m.key);
        if (b == bounds_->end()) {
            if (missing.insert(m.key).second)
                ADD_FAILURE() << "no bound for [" << m.key << "] in " << GetParam().bounds_file;
            continue;
        }
        EXPECT_LE(m.err, b->second) << m.err << " ulps: " << describe(m);
    }
}

// Orders near 2^31 (or 1e8 next to z = 0) put peaks of index ~1e8 and width
// beyond 50000 terms into each series region, or beyond the 32-bit index range, so the call notes
// the cap (there the value can be off by percents, 0.6309 against 0.6667 at (2^31 - 1, 1), z =
// -1.5, or overflow, +Inf for about 0.1 at z = -10); the same orders where no series is summed or
// its peak is low, and moderate orders on every series region, give no note.
TEST(SeriesCapNote, SetByACappedSeriesRegionOnly) {
    struct note_case {
        double v1, v2;
        std::vector<double> z;
        bool capped;
    };
    const note_case cases[] = {
        {1e8, 10.0, {-1e-4}, true},               // even left unit, value 6.1e35
        {2147483647.0, 1.0, {-0.5, -1.5}, true},  // even left interval
        {2147483647.0, 1.0, {1.5}, true},         // even right interval
        {2147483647.0, 1.0, {-10.0}, true},       // left interval, peak index held
        {2147483647.0, 1.0, {-0.5, 0.0, 1.0}, false},
        {2147483646.0, 2.0, {-0.9, -0.5}, false},  // left unit, low peak
        {1000.0, 1000.0, {-0.5, -1.5, 1.5}, false},
    };
    for (const note_case& c : cases) {
        const std::size_t n = c.z.size();
        std::vector<double> re(n), im(n);
        double v1 = c.v1, v2 = c.v2;
        bool is_real = true;
        std::uint32_t notes = 0xffu;
        ASSERT_EQ(qelm::eval_hyp2f1_vec(v1, v2, c.z.data(), re.data(), im.data(),
                                        static_cast<std::int64_t>(n), is_real, notes),
                  qelm::qelm_ok);
        EXPECT_EQ(notes, c.capped ? qelm::qelm_note_series_capped : qelm::qelm_note_none)
            << "(" << c.v1 << ", " << c.v2 << ") at z = " << c.z.back();
    }
}

}  // namespace
