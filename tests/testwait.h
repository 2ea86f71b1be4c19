#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Waits in the suites are on the event itself (a signal, a file, a state);
// the timeout beside such a wait only guards against a hang. It is sized for a
// sanitizer build on a 2-core machine loaded with several times its cores in
// busy processes (one wait for the camera's first frames took 34 s there), and
// can be stretched further by the runner with PAGINOR_TEST_TIMEOUT_SCALE (a
// factor, e.g. 3), never shortened below it. A larger guard costs nothing but
// the time a hang takes to be reported.
namespace paginortest {

inline double timeoutScale()
{
    bool ok = false;
    const double scale = qEnvironmentVariable("PAGINOR_TEST_TIMEOUT_SCALE").toDouble(&ok);
    return ok && scale > 1.0 ? scale : 1.0;
}

constexpr int kMinimumGuardMs = 60000;

// The guard for one wait: at least kMinimumGuardMs, whatever the caller asks for.
inline int guardMs(int baseMs = kMinimumGuardMs)
{
    return int(qMax(baseMs, kMinimumGuardMs) * timeoutScale());
}

} // namespace paginortest

#define PAGINOR_GUARD_MS (paginortest::guardMs())
