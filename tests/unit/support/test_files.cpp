/*
 * Copies a file's stream buffer into a string, in binary mode so CRLF pairs survive.
 */
#include "test_files.h"

#include <fstream>
#include <sstream>

namespace mouse_tester::testing {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace mouse_tester::testing
