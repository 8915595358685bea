// wintest: a console helper for the end-to-end tests. It runs in the same Wine
// prefix as the program under test and answers one command (a verb and its
// arguments) per run, or one per input line in "serve" mode (starting a
// process under Wine costs far more than a command, so the tests keep one
// server running).
//
// Every answer is one line of JSON: {"ok":true,...} or {"ok":false,"error":...}.
// Streaming commands (hook, sink) print one JSON line per event, then the answer.
// In the verbs' arguments TITLE is a substring of a top-level window's title,
// ID a control id, 0 for the window itself; numbers are decimal or 0x hex.
//
// The verbs live in one file per family, each listing its own in its opening
// comment: windows.cpp, controls.cpp (driving controls), reading.cpp (reading
// controls and the screen), input.cpp, processes.cpp (processes and the
// registry); main.cpp has ping and serve. A new verb is a function
// `std::string CmdName(const Args&)` and one row of its file's VerbTable; a new
// family is a new .cpp file here with a VerbTable of its own (CMake picks up
// every .cpp file of this folder).
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace wintest {

using Args = std::vector<std::wstring>;

constexpr UINT kSendTimeoutMs = 5000;
// A click that opens a modal window does not return until that window
// closes; the answer then says "pending" instead of waiting for it.
constexpr UINT kClickTimeoutMs = 1500;

std::string Utf8(const std::wstring& w);
std::wstring Wide(const std::string& s);
std::string Quote(const std::string& s);

// Builds one JSON object, field by field.
class Json {
 public:
  explicit Json(bool ok = true) { Field("ok", ok ? "true" : "false"); }
  Json& Str(const char* key, const std::wstring& v) { return Field(key, Quote(Utf8(v))); }
  Json& Str(const char* key, const char* v) { return Field(key, Quote(v)); }
  Json& Int(const char* key, long long v) { return Field(key, std::to_string(v)); }
  Json& Bool(const char* key, bool v) { return Field(key, v ? "true" : "false"); }
  Json& Field(const char* key, const std::string& raw) {
    if (!first_) text_ += ',';
    first_ = false;
    text_ += Quote(key) + ":" + raw;
    return *this;
  }
  std::string Text() const { return text_ + "}"; }

 private:
  std::string text_ = "{";
  bool first_ = true;
};

std::string Error(const std::string& message);
// Writes one line of output at once.
void Emit(const std::string& line);

bool ParseNumber(const std::wstring& s, long long& out);
long long NumberOr(const Args& a, size_t i, long long fallback);

std::wstring WindowText(HWND hwnd);
std::wstring ClassOf(HWND hwnd);
// A top-level window of another process whose title contains `title`, a
// visible one first.
HWND FindTop(const std::wstring& title, bool visibleOnly);
// The control `id` of `top` (0: `top` itself), at any depth.
HWND Control(HWND top, int id);

// A JSON array of numbers; a rectangle as [left, top, width, height].
std::string Array(std::initializer_list<long long> values);
std::string Rect(const RECT& r);

// Resolves TITLE (and ID when asked) or says why not.
struct Target {
  HWND top = nullptr;
  HWND ctl = nullptr;
  int id = 0;
  std::string error;
};
Target Resolve(const Args& a, bool withId);

bool Send(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result, UINT timeout = kSendTimeoutMs);
LRESULT SendOr(HWND hwnd, UINT msg, WPARAM w = 0, LPARAM l = 0);
std::wstring ComboItem(HWND combo, LRESULT index);

// Pumps messages until the deadline passes or WM_QUIT arrives.
void PumpFor(DWORD ms);

// One verb: its name on the command line and the function that answers it.
using VerbFn = std::string (*)(const Args&);
struct Verb {
  const wchar_t* name;
  VerbFn run;
};

// A family's verbs, registered before main runs: one constant object per file,
//   const VerbTable kMyVerbs{{L"verb", CmdVerb}, ...};
// A verb defined in two files stops wintest at start with a message.
struct VerbTable {
  VerbTable(std::initializer_list<Verb> verbs);
};
const Verb* FindVerb(const std::wstring& name);

}  // namespace wintest
