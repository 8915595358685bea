/*
 * Loads a whole file into a string, and serves a string piecewise through a callback that keeps
 * its own offset.
 */
#include "test_files.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace mouse_tester::testing {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

LogSource TextSource(const std::string& text) {
    return [&text, offset = size_t{0}](char* data, size_t size) mutable -> int64_t {
        // Ten bytes read four at a time give 4, 4, 2, then 0 from there on.
        const size_t n = std::min(size, text.size() - offset);
        std::copy_n(text.data() + offset, n, data);
        offset += n;
        return static_cast<int64_t>(n);
    };
}

}  // namespace mouse_tester::testing
