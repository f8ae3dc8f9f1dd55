#pragma once
// A test that needs something this machine may lack (espeak-ng, a sound server) is skipped
// without it; but where the test command has installed everything (VELKO_TESTS_REQUIRE_ALL=1, as
// ./test.sh sets it), its absence is a failure, so that no fault passes as a skip there.
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

inline bool velkoTestsRequireAll() {
    const char* all = std::getenv("VELKO_TESTS_REQUIRE_ALL");
    return all && std::strcmp(all, "1") == 0;
}

// Ends the test (or its SetUp) unless `present`: skipped, or failed when everything is required.
// A SetUp that calls a base's SetUp checks IsSkipped() and HasFatalFailure() afterwards.
#define VELKO_NEEDS(present, what)                                                                 \
    if (present) {                                                                                 \
    } else if (velkoTestsRequireAll())                                                             \
        GTEST_FAIL() << "needed and missing (VELKO_TESTS_REQUIRE_ALL=1): " << (what);              \
    else                                                                                           \
        GTEST_SKIP() << "skipped, missing: " << (what)
