// A caller's request to end a long computation early, as the loops of the
// numerical routines poll it.
#ifndef QELM_STOP_CHECK_H
#define QELM_STOP_CHECK_H

#include <cstdint>

namespace qelm {

// test(context) is true once the caller wants the computation to stop; a null
// test never stops.  The routines that take one return early when it holds,
// with outputs that are then meaningless.
struct stop_check {
    bool (*test)(void* context);
    void* context;
};

// Element steps (one step of a recurrence or series for one element)
// between two polls: a few microseconds of work, so that a stop is seen
// within a millisecond and a poll, one indirect call, costs nothing
// measurable.
constexpr std::int64_t stop_poll_work = 16384;

// Whether the caller asks to stop now.
inline bool stop_requested(const stop_check& stop) {
    return stop.test != nullptr && stop.test(stop.context);
}

// The same, asked only once per stop_poll_work element steps: a loop adds
// the elements of each step to its own counter work (0 at its start).
inline bool stop_requested_after(const stop_check& stop, std::int64_t& work,
                                 std::int64_t elements) {
    work += elements;
    if (work < stop_poll_work) return false;
    work = 0;
    return stop_requested(stop);
}

}  // namespace qelm

#endif
