// wintest verbs: driving a window's controls, as a user or the program would.
//   click TITLE ID                  BM_CLICK, as a mouse click on the button
//   command TITLE ID [CODE]         WM_COMMAND(ID, CODE) to the window (posted)
//   choose TITLE ID INDEX|=TEXT     CB_SETCURSEL + CBN_SELCHANGE to the parent
//   settext TITLE ID TEXT           WM_SETTEXT
//   setfocus TITLE ID               move the dialog's focus to the control
//   send TITLE ID MSG [WPARAM [LPARAM]]   SendMessage, returns the result
//   post TITLE ID MSG [WPARAM [LPARAM]]   PostMessage
#include "wintest.h"

namespace wintest {
namespace {

std::string CmdClick(const Args& a) {
  Target t = Resolve(a, true);
  if (!t.error.empty()) return Error(t.error);
  LRESULT r = 0;
  bool done = Send(t.ctl, BM_CLICK, 0, 0, r, kClickTimeoutMs);
  return Json().Bool("pending", !done).Text();
}

std::string CmdCommand(const Args& a) {
  Target t = Resolve(a, false);
  if (!t.error.empty()) return Error(t.error);
  long long id = NumberOr(a, 2, 0);
  long long code = NumberOr(a, 3, BN_CLICKED);
  HWND ctl = Control(t.top, static_cast<int>(id));
  PostMessageW(t.top, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(ctl));
  return Json().Text();
}

std::string CmdChoose(const Args& a) {
  Target t = Resolve(a, true);
  if (!t.error.empty()) return Error(t.error);
  if (a.size() < 4) return Error("missing item");
  long long index = -1;
  if (!a[3].empty() && a[3][0] == L'=') {
    std::wstring text = a[3].substr(1);
    index = SendOr(t.ctl, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                   reinterpret_cast<LPARAM>(text.c_str()));
    if (index < 0) return Error("no item \"" + Utf8(text) + "\"");
  } else if (!ParseNumber(a[3], index)) {
    return Error("bad item index");
  }
  if (SendOr(t.ctl, CB_SETCURSEL, static_cast<WPARAM>(index)) != index)
    return Error("CB_SETCURSEL refused " + std::to_string(index));
  // The user's choice reaches the dialog as CBN_SELCHANGE from the combo box.
  LRESULT r = 0;
  bool done = Send(GetParent(t.ctl), WM_COMMAND, MAKEWPARAM(t.id, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(t.ctl), r, kClickTimeoutMs);
  return Json().Int("selection", index).Bool("pending", !done).Text();
}

std::string CmdSetText(const Args& a) {
  Target t = Resolve(a, true);
  if (!t.error.empty()) return Error(t.error);
  std::wstring text = a.size() > 3 ? a[3] : L"";
  SendOr(t.ctl, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  return Json().Text();
}

std::string CmdSetFocus(const Args& a) {
  Target t = Resolve(a, true);
  if (!t.error.empty()) return Error(t.error);
  // WM_NEXTDLGCTL moves the focus the dialog manager's way (default button
  // included); SetFocus would not reach a window of another thread.
  LRESULT r = 0;
  if (!Send(t.top, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(t.ctl), TRUE, r))
    return Error("no answer to WM_NEXTDLGCTL");
  return Json().Text();
}

std::string CmdMessage(const Args& a, bool post) {
  Target t = Resolve(a, true);
  if (!t.error.empty()) return Error(t.error);
  if (a.size() < 4) return Error("missing message");
  UINT msg = static_cast<UINT>(NumberOr(a, 3, 0));
  WPARAM w = static_cast<WPARAM>(NumberOr(a, 4, 0));
  LPARAM l = static_cast<LPARAM>(NumberOr(a, 5, 0));
  if (post) {
    if (!PostMessageW(t.ctl, msg, w, l)) return Error("PostMessage failed");
    return Json().Text();
  }
  LRESULT r = 0;
  if (!Send(t.ctl, msg, w, l, r)) return Error("no answer to the message");
  return Json().Int("result", static_cast<long long>(r)).Text();
}

const VerbTable kControlVerbs{
    {L"click", CmdClick},
    {L"command", CmdCommand},
    {L"choose", CmdChoose},
    {L"settext", CmdSetText},
    {L"setfocus", CmdSetFocus},
    {L"send", [](const Args& a) { return CmdMessage(a, false); }},
    {L"post", [](const Args& a) { return CmdMessage(a, true); }},
};

}  // namespace
}  // namespace wintest
