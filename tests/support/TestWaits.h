// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The one time-out of the tests. Every wait for something to happen (a reply of the stand-in, a room message, a
// media frame from the room media server, a page of the web engine, a child process, a job of the credential store)
// uses timeoutMs(), directly or through WAIT_VERIFY / WAIT_COMPARE. It is generous on purpose: a passing wait ends as
// soon as its condition holds, so only a failing test pays for it, and a busy machine with two cores must not fail a
// sound test. VELMORA_TEST_TIMEOUT_SCALE (a positive number, 1 when unset) multiplies it for slower machines or
// sanitizer runs; CMake passes the same factor to the tests and to CTest's limit per test.
//
// Checks that something does NOT happen are the exception: they look for a short fixed window (quietWindow) and do
// not scale, since a late event under load can only let such a check pass when it should not, never fail it wrongly.
// A check that something has not happened YET (a timer that is due later) asks stillBefore() first: a busy machine
// may have let the due time pass while the test waited, and the check then says nothing.

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>

namespace TestSupport {

// The factor from VELMORA_TEST_TIMEOUT_SCALE; 1 when unset or not a positive number.
inline double timeoutScale()
{
    bool ok = false;
    const double scale = qEnvironmentVariable("VELMORA_TEST_TIMEOUT_SCALE").toDouble(&ok);
    return ok && scale > 0 ? scale : 1.0;
}

// The time-out of every wait for something to happen, in milliseconds: 30 s times the factor.
inline int timeoutMs()
{
    constexpr double kBaseMs = 30000;
    return static_cast<int>(std::min(std::ceil(kBaseMs * timeoutScale()), double(std::numeric_limits<int>::max())));
}

// Runs events for a short fixed window before a test checks that something did not happen (a second request, a
// repeated message, a toast). Not scaled, see above.
inline void quietWindow(int ms)
{
    QTest::qWait(ms);
}

// True while less than `dueMs` has passed on `clock`, which the test started before it set the timer going.
inline bool stillBefore(const QElapsedTimer &clock, int dueMs)
{
    return clock.elapsed() < dueMs;
}

} // namespace TestSupport

// QTRY_VERIFY / QTRY_COMPARE with the one time-out.
#define WAIT_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, TestSupport::timeoutMs())
#define WAIT_COMPARE(actual, expected) QTRY_COMPARE_WITH_TIMEOUT(actual, expected, TestSupport::timeoutMs())
