// wintest verbs: processes and the registry.
//   killchildren TITLE              TerminateProcess on every process that the
//                                   window's process started (its helper
//                                   processes); answers their pids
//   regdelete KEY                   delete HKEY_CURRENT_USER\KEY with its subkeys
//                                   (a program's remembered settings)
#include "wintest.h"

#include <tlhelp32.h>

namespace wintest {
namespace {

// Works from one snapshot and compares parent ids, so it reaches direct children only, not
// grandchildren or processes started afterwards.
std::string CmdKillChildren(const Args& a) {
  Target t = Resolve(a, false);
  if (!t.error.empty()) return Error(t.error);
  DWORD parent = 0;
  GetWindowThreadProcessId(t.top, &parent);
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return Error("no process snapshot");
  std::string pids = "[";
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless dwSize is set beforehand.
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ParentProcessID != parent || entry.th32ProcessID == parent) continue;
    const HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID);
    if (process == nullptr) continue;
    // TerminateProcess only starts the termination. Waiting up to 5 seconds, which needs the
    // SYNCHRONIZE right, means that a pid in the answer belongs to a process that has ended; one
    // that can't be opened or outlasts the wait is left out.
    const bool killed = TerminateProcess(process, 9) && WaitForSingleObject(process, 5000) == WAIT_OBJECT_0;
    CloseHandle(process);
    if (!killed) continue;
    if (pids.size() > 1) pids += ",";
    pids += std::to_string(entry.th32ProcessID);
  }
  CloseHandle(snapshot);
  return Json().Field("pids", pids + "]").Text();
}

std::string CmdRegDelete(const Args& a) {
  if (a.size() < 2) return Error("missing key");
  const LSTATUS status = RegDeleteTreeW(HKEY_CURRENT_USER, a[1].c_str());
  // A key that is already absent counts as success and is answered with existed false, so the verb
  // can be repeated.
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) return Error("RegDeleteTree failed");
  // Removes the key itself if the tree deletion left it; the result is ignored because the key may
  // already be gone.
  RegDeleteKeyW(HKEY_CURRENT_USER, a[1].c_str());
  return Json().Bool("existed", status == ERROR_SUCCESS).Text();
}

const VerbTable kProcessVerbs{
    {L"killchildren", CmdKillChildren},
    {L"regdelete", CmdRegDelete},
};

}  // namespace
}  // namespace wintest
