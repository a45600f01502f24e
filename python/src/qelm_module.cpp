// qelm._core: the driver call for Python.  Takes the orders as doubles and a
// contiguous float64 vector z (the package's qelm() prepares both), runs the
// call without the GIL, and returns the values as a new float64 or complex128
// vector with the notes.  Ctrl-C reaches a call made on the main thread
// through the library's stop test.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <chrono>
#include <complex>
#include <cstdint>
#include <memory>

#include "qelm/qelm.h"

namespace py = pybind11;

namespace {

// Time between two looks at Python's pending signals during a call: short
// for a person pressing Ctrl-C, long beside the microseconds it takes to
// take the GIL and give it back.
constexpr std::chrono::milliseconds signal_poll_interval{10};

// The stop test's state during one call: when to look next, and the
// exception a signal handler raised (KeyboardInterrupt for Ctrl-C).
struct signal_poll {
    std::chrono::steady_clock::time_point next_look;
    bool raised = false;
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
};

// Stop test for a call on the main thread, which holds no GIL while the
// library runs: every signal_poll_interval it takes the GIL and runs
// Python's handlers of the signals that arrived (PyErr_CheckSignals, which
// acts on the main thread only); once a handler raised, it keeps the
// exception for the caller and asks the call to stop.
bool python_signal_raised(void* context) {
    signal_poll& poll = *static_cast<signal_poll*>(context);
    if (poll.raised) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now < poll.next_look) return false;
    poll.next_look = now + signal_poll_interval;
    py::gil_scoped_acquire gil;
    if (PyErr_CheckSignals() == 0) return false;
    PyErr_Fetch(&poll.type, &poll.value, &poll.traceback);
    poll.raised = true;
    return true;
}

// Makes the n real parts at w[0..n) and the imaginary parts im[0..n) the n
// complex elements (re, im) of w[0..2n), in place: from the last element
// down, element i goes to w[2i], w[2i + 1], where only real parts already
// moved (those of the elements after i) were.
void interleave_in_place(double* w, const double* im, py::ssize_t n) {
    for (py::ssize_t i = n - 1; i >= 0; --i) {
        const double re = w[i];
        w[2 * i] = re;
        w[2 * i + 1] = im[i];
    }
}

// F(v1, v2; z) at every element of the contiguous vector z, as
// qelm::eval_hyp2f1_vec: returns (w, notes), w float64 when the call is
// real and complex128 (the lower side of the cut) otherwise.  Bad orders
// raise ValueError with the library's message; with poll_signals (a call from
// the main thread) a signal handler's exception, such as KeyboardInterrupt,
// ends the call and is raised.
py::tuple evaluate(double v1, double v2, const py::array_t<double, py::array::c_style>& z,
                   bool poll_signals) {
    const py::ssize_t n = z.size();
    // Room for a complex result: the driver writes the real parts into the
    // first half, the imaginary parts into im (it writes every element of
    // both).  A real result gives the second half back untouched.
    py::array_t<double> w(2 * n);
    std::unique_ptr<double[]> im(new double[static_cast<std::size_t>(n > 0 ? n : 1)]);
    const double* z_data = z.data();
    double* w_data = w.mutable_data();
    bool is_real = true;
    std::uint32_t notes = qelm::qelm_note_none;
    signal_poll poll;
    qelm::eval_options options;
    if (poll_signals) {
        poll.next_look = std::chrono::steady_clock::now() + signal_poll_interval;
        options.stop_test = python_signal_raised;
        options.stop_context = &poll;
    }
    qelm::qelm_status status = qelm::qelm_ok;
    {
        py::gil_scoped_release no_gil;
        status =
            qelm::eval_hyp2f1_vec(v1, v2, z_data, w_data, im.get(), n, is_real, notes, options);
        if (status == qelm::qelm_ok && !is_real) interleave_in_place(w_data, im.get(), n);
    }
    if (poll.raised) {
        PyErr_Restore(poll.type, poll.value, poll.traceback);
        throw py::error_already_set();
    }
    if (status != qelm::qelm_ok) throw py::value_error(qelm::qelm_status_message(status));
    if (is_real) {
        w.resize({n});
        return py::make_tuple(w, notes);
    }
    const py::array_t<std::complex<double>> w_complex(
        n, reinterpret_cast<const std::complex<double>*>(w.data()), w);
    return py::make_tuple(w_complex, notes);
}

}  // namespace

PYBIND11_MODULE(_core, m) {
    m.doc() = "The qelm driver call; use qelm.qelm().";
    m.def("evaluate", &evaluate, py::arg("v1"), py::arg("v2"), py::arg("z"),
          py::arg("poll_signals"),
          "evaluate(v1, v2, z, poll_signals) -> (w, notes): F at every element of the "
          "contiguous float64 vector z.");
    m.attr("note_series_capped") = static_cast<std::uint32_t>(qelm::qelm_note_series_capped);
}
