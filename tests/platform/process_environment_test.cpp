// What a program takes from its process: environment variables as UTF-8, and
// no core file of a process that holds passwords.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/process_environment.h"

#ifndef _WIN32
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace carrelo {
namespace {

TEST(ProcessEnvironment, AVariableIsReadAsUtf8AndAMissingOneIsNone) {
#ifdef _WIN32
    _wputenv(L"CARRELO_TEST_VARIABLE=Jo\u00e3o \u20ac");
#else
    ::setenv("CARRELO_TEST_VARIABLE", "Jo\xc3\xa3o \xe2\x82\xac", 1);
#endif
    EXPECT_EQ(environmentVariable("CARRELO_TEST_VARIABLE"), std::optional<std::string>("Jo\xc3\xa3o \xe2\x82\xac"));
    EXPECT_EQ(environmentVariable("CARRELO_TEST_NEVER_SET"), std::nullopt);
}

#ifndef _WIN32
// In a child, so that the test program itself keeps its limits.
TEST(ProcessEnvironment, NoCoreDumpsLeavesNeitherALimitAboveZeroNorADumpableProcess) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
        ::setrlimit(RLIMIT_CORE, &unlimited);
        forbidCoreDumps();
        rlimit now{};
        ::getrlimit(RLIMIT_CORE, &now);
        const bool none = now.rlim_cur == 0 && now.rlim_max == 0 && ::prctl(PR_GET_DUMPABLE) == 0;
        ::_exit(none ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

}  // namespace
}  // namespace carrelo
