// ledger_append.exe LEDGER ROWS TAG [GATE]: appends ROWS unit rows to the
// ledger through the programs' own ledger writer, one append per row, units
// "TAG-1" .. "TAG-ROWS". With GATE it prints "ready", then waits (at most
// 30 s) until the file GATE exists, so that two of it start appending at the
// same moment. Prints "written N busy-retries R failed F" and exits 0 when
// every row was written, 2 otherwise.
//
// ledger_append.exe LEDGER hold GATE: opens the ledger as a spreadsheet does
// (others may read, not write), prints "holding" and keeps it open until the
// file GATE exists (at most 30 s). `LEDGER hold-alone GATE` the same, shared
// with no one (a program that opened it alone).
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "ledger_file_win.h"
#include "unit_id.h"

namespace {

constexpr DWORD kGateWaitMs = 30000;

bool WaitForGate(const std::wstring& gate) {
    const ULONGLONG deadline = GetTickCount64() + kGateWaitMs;
    while (GetFileAttributesW(gate.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (GetTickCount64() > deadline) return false;
        Sleep(1);
    }
    return true;
}

std::string Narrow(const std::wstring& text) {
    std::string narrow;
    for (wchar_t c : text) narrow += static_cast<char>(c < 0x80 ? c : '?');
    return narrow;
}

int Hold(const std::wstring& ledger, const std::wstring& gate, DWORD share) {
    const HANDLE file = CreateFileW(ledger.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 3;
    std::printf("holding\n");
    std::fflush(stdout);
    const bool opened = WaitForGate(gate);
    CloseHandle(file);
    return opened ? 0 : 3;
}

}  // namespace

int main() {
    std::vector<std::wstring> args;
    int argc = 0;
    if (wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc)) {
        args.assign(argv, argv + argc);
        LocalFree(argv);
    }
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: ledger_append LEDGER ROWS TAG [GATE] | LEDGER hold GATE\n");
        return 3;
    }
    const std::wstring& ledger = args[1];
    if (args[2] == L"hold") return Hold(ledger, args[3], FILE_SHARE_READ);
    if (args[2] == L"hold-alone") return Hold(ledger, args[3], 0);
    const int rows = static_cast<int>(std::wcstol(args[2].c_str(), nullptr, 10));
    const std::string tag = Narrow(args[3]);
    if (args.size() >= 5) {
        std::printf("ready\n");
        std::fflush(stdout);
        if (!WaitForGate(args[4])) {
            std::fprintf(stderr, "no gate\n");
            return 3;
        }
    }

    unit_verdict::LedgerWriter writer;
    int written = 0, failed = 0, retries = 0;
    for (int i = 1; i <= rows; ++i) {
        unit_verdict::UnitRecord record;
        record.time = unit_verdict::LocalTimeNow();
        record.tool = "Taplore";
        record.toolVersion = "1.4.0.0";
        record.unit = unit_verdict::CleanUnitId(tag + "-" + std::to_string(i));
        record.layoutOrDevice = "US";
        record.profileOrButtons = "Full size";
        record.verdict.Count(unit_verdict::reason::kUntested, static_cast<uint64_t>(i % 3), "key untested", "keys untested");
        record.counts = {{"Keys tested", std::to_string(104 - i % 3)}, {"Keys in profile", "104"}};
        record.anythingTested = true;
        const unit_verdict::AppendResult result = unit_verdict::AppendToLedgerFile(writer, ledger, record);
        retries += result.attempts - 1;
        if (result.status == unit_verdict::AppendStatus::kWritten) {
            written += result.rowsWritten;
        } else {
            ++failed;
            std::fprintf(stderr, "%s\n", unit_verdict::AppendFailureText(result, writer.pendingRows()).c_str());
        }
    }
    std::printf("written %d busy-retries %d failed %d\n", written, retries, failed);
    return written == rows ? 0 : 2;
}
