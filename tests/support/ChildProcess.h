#pragma once
// Running part of a test in a child process, for what must not touch the test process itself:
// dropped privileges, a seccomp filter, a crash.

#include <functional>
#include <string>

// Runs body in a child process and hands back the text it returned; "child failed: ..." when
// the child ended otherwise (a signal, an exit of its own).
std::string TextFromChild(const std::function<std::string()>& body);
