#pragma once
// What a program takes from the process it runs in: environment variables,
// and the one thing it forbids the system to do with its memory.
#include <optional>
#include <string>

namespace carrelo {

// The value of an environment variable, as UTF-8 (on Windows read from the
// wide environment, so that no character is lost to the ANSI code page); none
// when it is not set.
std::optional<std::string> environmentVariable(const std::string& name);

// The programs hold both passwords in memory: no core file may take a copy.
// Sets the core-file limit to zero and marks the process not dumpable (which
// also keeps other processes of the same user from reading its memory).
// Windows writes no core file of its own; nothing to do there.
void forbidCoreDumps() noexcept;

}  // namespace carrelo
