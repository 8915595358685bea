// Reading the committed files that tests compare against.
#pragma once

#include <string>

namespace mouse_tester::testing {

// The whole file, bytes as they are; empty when it cannot be read.
std::string ReadFile(const std::string& path);

}  // namespace mouse_tester::testing
