#pragma once

#include <QTest>

// QTRY_VERIFY and QTRY_COMPARE with a deadline that only a hung operation reaches: on a loaded
// machine the backend answers late, and a test must then wait rather than fail.
#define QTRY_VERIFY_PATIENT(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, 60000)
#define QTRY_COMPARE_PATIENT(actual, expected) QTRY_COMPARE_WITH_TIMEOUT(actual, expected, 60000)
