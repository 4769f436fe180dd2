// What a program takes from its process: environment variables as UTF-8.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/process_environment.h"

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

}  // namespace
}  // namespace carrelo
