#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Waits in the suites are on the event itself (a signal, a file, a state);
// the timeout beside such a wait only guards against a hang. It is sized for a
// loaded 2-core machine and can be stretched further by the runner with
// PAGINOR_TEST_TIMEOUT_SCALE (a factor, e.g. 3), never shortened below it.
namespace paginortest {

inline double timeoutScale()
{
    bool ok = false;
    const double scale = qEnvironmentVariable("PAGINOR_TEST_TIMEOUT_SCALE").toDouble(&ok);
    return ok && scale > 1.0 ? scale : 1.0;
}

// The guard for one wait: at least 30 s, whatever the caller asks for.
inline int guardMs(int baseMs = 30000)
{
    return int(qMax(baseMs, 30000) * timeoutScale());
}

} // namespace paginortest

#define PAGINOR_GUARD_MS (paginortest::guardMs())
