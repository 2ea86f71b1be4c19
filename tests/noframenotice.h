#pragma once

#include "windows/zvr/scanform_zvr.h"

#include <QTimer>

namespace paginortest {

// The scan page tells the user when a started camera gives no picture within a
// few seconds. A working camera's first frame can take longer than that on a
// loaded machine, so the suites give the page as long as their hang guard, and
// a test that waits for the notice itself sets a short time again. False when
// the page has no such timer.
inline bool setNoFrameNotice(ScanForm_ZVR* page, int milliseconds)
{
    auto* timer = page->findChild<QTimer*>(QStringLiteral("noFrameNotice"));
    if (!timer) {
        return false;
    }
    timer->setInterval(milliseconds);
    return true;
}

} // namespace paginortest
