// No core file of a process that holds passwords.
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/process_environment.h"

namespace carrelo {
namespace {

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

}  // namespace
}  // namespace carrelo
