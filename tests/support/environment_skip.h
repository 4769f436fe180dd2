#pragma once
// A test that cannot run because something around it is missing skips itself
// on a developer's machine. In CI (CI=true), whose machine scripts/setup has
// made whole, the same test fails instead: a skip there would be green without
// having tested anything. What is kept beside the clone rather than in it
// (../shared: the Access-made sample, the Firebird 2.5 server and its Windows
// client) may still be missing in CI, but only when ../shared itself is not
// there, as in a clone with nothing beside it.
//
//     if (!localeFound) CARRELO_SKIP_WITHOUT(OnTheMachine) << "no pt_BR locale";
//     if (!sample.found()) CARRELO_SKIP_WITHOUT(BesideTheClone) << sample.missing;
//
// A test left out on purpose (a case that does not apply, a build that cannot
// run it) keeps GTEST_SKIP.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace carrelo::test {

enum class Missing {
    OnTheMachine,    // a locale, a program, a right, a display
    BesideTheClone,  // something of ../shared
};

// Whether a test that lacks `what` fails rather than skips: with CI=true,
// unless `what` is of ../shared and ../shared is not beside the sources
// (CARRELO_SOURCE_DIR, which every test is given).
inline bool failsWithout(Missing what) {
    const char* ci = std::getenv("CI");
    if (!ci || std::strcmp(ci, "true") != 0) return false;
    if (what == Missing::OnTheMachine) return true;
    const char* sources = std::getenv("CARRELO_SOURCE_DIR");
    if (!sources || !*sources) return true;  // cannot tell: CI must not pass for want of it
    std::error_code ignored;
    return std::filesystem::is_directory(std::filesystem::path(sources) / ".." / "shared", ignored);
}

// The line a failure in place of a skip starts with; none for a skip.
inline const char* failureWithout(Missing what) {
    if (!failsWithout(what)) return "";
    return what == Missing::OnTheMachine
               ? "CI=true: this test needs something this machine lacks, which CI's machine must have (scripts/setup)"
               : "CI=true: ../shared is beside the clone, so this test must not skip for want of what "
                 "it holds";
}

}  // namespace carrelo::test

// Ends the test as skipped, or as failed where failsWithout says so, for want
// of what `missing` (a Missing, unqualified) names; the reason is streamed
// after it, as after GTEST_SKIP().
#define CARRELO_SKIP_WITHOUT(missing)                                                           \
    return GTEST_MESSAGE_AT_(__FILE__, __LINE__,                                                \
                             ::carrelo::test::failureWithout(::carrelo::test::Missing::missing), \
                             ::carrelo::test::failsWithout(::carrelo::test::Missing::missing)    \
                                 ? ::testing::TestPartResult::kFatalFailure                     \
                                 : ::testing::TestPartResult::kSkip)
