// wintest's entry: one command from the command line, or "serve". The verbs
// themselves are in one file per family (see wintest.h).
//   ping
//   serve                           read commands, one per line, fields
//                                   separated by tabs, until "quit" or EOF
#include "wintest.h"

#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace wintest {
namespace {

std::string Run(const Args& a) {
  if (a.empty()) return Error("no command");
  const std::wstring& c = a[0];
  if (c == L"ping") return Json().Int("pid", GetCurrentProcessId()).Text();
  if (const Verb* verb = FindVerb(c)) return verb->run(a);
  return Error("unknown command \"" + Utf8(c) + "\"");
}

std::string CmdServe() {
  char line[8192];
  while (std::fgets(line, sizeof line, stdin)) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    if (s.empty()) continue;
    Args args;
    size_t start = 0;
    for (;;) {
      size_t tab = s.find('\t', start);
      args.push_back(Wide(s.substr(start, tab - start)));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    if (args[0] == L"quit") break;
    Emit(Run(args));
  }
  return Json().Text();
}

}  // namespace
}  // namespace wintest

int main() {
  using namespace wintest;
  // Answers are UTF-8 lines ending in "\n" alone.
  _setmode(_fileno(stdout), _O_BINARY);
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  Args args;
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  LocalFree(argv);
  if (!args.empty() && args[0] == L"serve") {
    CmdServe();
    return 0;
  }
  std::string answer = Run(args);
  Emit(answer);
  return answer.rfind("{\"ok\":true", 0) == 0 ? 0 : 1;
}
