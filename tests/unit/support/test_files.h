// Reading the committed files that tests compare against, and text as a
// log file's source.
#pragma once

#include <string>

#include "rate_log.h"

namespace mouse_tester::testing {

// The whole file, bytes as they are; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// A log source that reads `text` from its start, as a file would; `text`
// must outlive it.
LogSource TextSource(const std::string& text);

}  // namespace mouse_tester::testing
