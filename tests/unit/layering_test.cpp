// The folders' arrows point one way: a tool's timing folder never includes a
// file of that tool's program folder, and no folder of one tool includes a
// file of the other tool's folders. Checked on the sources as they are, by the
// quoted #include lines of each folder's files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kTree = PROJECT_SOURCE_DIR;

bool IsSource(const fs::path& p) {
    const std::string ext = p.extension().string();
    return ext == ".h" || ext == ".cpp";
}

// The file names in a folder (not below it).
std::set<std::string> FilesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(kTree / folder))
        if (entry.is_regular_file() && IsSource(entry.path())) names.insert(entry.path().filename().string());
    return names;
}

struct Include {
    std::string file;   // the including file, relative to the tree
    std::string target; // the quoted name
};

std::vector<Include> IncludesOf(const std::string& folder) {
    static const std::regex kLine(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<Include> out;
    for (const auto& entry : fs::directory_iterator(kTree / folder)) {
        if (!entry.is_regular_file() || !IsSource(entry.path())) continue;
        std::ifstream in(entry.path());
        std::string line;
        std::smatch m;
        while (std::getline(in, line))
            if (std::regex_search(line, m, kLine))
                out.push_back({folder + "/" + entry.path().filename().string(), m[1].str()});
    }
    return out;
}

struct Rule {
    const char* folder;
    std::vector<const char*> mayNotUse;
};

const Rule kRules[] = {
    {"key_timing", {"keyboard_tester", "mouse_tester", "report_rate"}},
    {"report_rate", {"mouse_tester", "keyboard_tester", "key_timing"}},
    {"keyboard_tester", {"mouse_tester", "report_rate"}},
    {"mouse_tester", {"keyboard_tester", "key_timing"}},
    {"keymap", {"keyboard_tester", "key_timing", "mouse_tester", "report_rate", "dialogkit"}},
    {"dialogkit", {"keyboard_tester", "key_timing", "mouse_tester", "report_rate"}},
    {"unit_verdict", {"keyboard_tester", "key_timing", "mouse_tester", "report_rate", "keymap"}},
    // The plot core lies below both programs, as unit_verdict does.
    {"plot", {"keyboard_tester", "key_timing", "key_rate", "mouse_tester", "report_rate", "keymap", "unit_verdict"}},
    {"key_rate", {"keyboard_tester", "key_timing", "mouse_tester", "report_rate", "plot", "dialogkit"}},
};

TEST(Layering, NoFolderIncludesAFileOfAFolderAboveOrBesideIt) {
    for (const Rule& rule : kRules) {
        const std::set<std::string> own = FilesIn(rule.folder);
        const std::vector<Include> includes = IncludesOf(rule.folder);
        for (const char* other : rule.mayNotUse) {
            const std::set<std::string> theirs = FilesIn(other);
            // A name both folders have would be the folder's own file, which
            // the compiler finds first.
            for (const Include& inc : includes)
                EXPECT_FALSE(theirs.count(inc.target) != 0 && own.count(inc.target) == 0)
                    << inc.file << " includes " << other << "/" << inc.target;
        }
    }
}

TEST(Layering, PortableFilesIncludeNoPlatformHeader) {
    static const std::regex kWindows(R"(^\s*#\s*include\s*<(windows|windowsx|commctrl|commdlg|shellapi|dinput)\.h>)");
    for (const char* folder :
         {"keymap", "keyboard_tester", "key_timing", "key_rate", "mouse_tester", "report_rate", "unit_verdict", "plot"}) {
        for (const auto& entry : fs::directory_iterator(kTree / folder)) {
            const std::string name = entry.path().filename().string();
            if (!IsSource(entry.path()) || name.find("_win.") != std::string::npos) continue;
            std::ifstream in(entry.path());
            std::string line;
            while (std::getline(in, line))
                EXPECT_FALSE(std::regex_search(line, kWindows)) << folder << "/" << name << ": " << line;
        }
    }
}

}  // namespace
