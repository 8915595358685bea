// wintest stall: a window's thread held up while keys are injected.
#pragma once

#include <string>
#include <vector>

namespace wintest {

// Arguments as the command line gives them, the command's name first.
std::string CmdStall(const std::vector<std::wstring>& args);

}  // namespace wintest
