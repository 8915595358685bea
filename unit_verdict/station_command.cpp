/*
 * Finds `/station` and its two paths in the arguments, then turns the ledger at the first path
 * into a text of figures at the second. A problem with the paths does not end the parsing: it is
 * kept as the command's error, which the run reports before it touches a file. The run reads the
 * bytes with retries, parses them, computes and formats the figures and writes them. Files, clock
 * and messages are reached through StationHost.
 */
#include "station_command.h"

#include "station_figures.h"

namespace unit_verdict {

namespace {

// "/ledger", "-expect-rate": a '/' or '-' and then only letters and '-'; a
// path ("/tmp/a.csv", "-1.csv") is none.
bool LooksLikeSwitch(const std::wstring& arg) {
    // A path of letters alone, such as "/tmp", counts as a switch too; a lone "/" or "-" does not.
    if (arg.size() < 2 || (arg[0] != L'/' && arg[0] != L'-')) return false;
    for (std::size_t i = 1; i < arg.size(); ++i) {
        const wchar_t c = arg[i];
        if (!((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'-')) return false;
    }
    return true;
}

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) {
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return text;
}

}  // namespace

StationCommand ParseStationCommand(const std::vector<std::wstring>& args, FullPathFunction fullPath) {
    StationCommand command;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (!IsSwitch(args[i], L"station")) continue;
        // A later /station replaces an earlier one whole, its error included.
        command = StationCommand{};
        command.asked = true;
        const auto path = [&](std::size_t at) {
            return at < args.size() && !args[at].empty() && !LooksLikeSwitch(args[at]) ? fullPath(args[at])
                                                                                    : std::wstring();
        };
        command.ledger = path(i + 1);
        // Without a ledger the second path is not looked for: in `/station /x out.csv`, /x is a
        // switch, so both stay empty.
        command.out = command.ledger.empty() ? std::wstring() : path(i + 2);
        if (command.out.empty()) command.error = L"/station needs a ledger and a file to write.";
        // The figures never go over the ledger they were read from.
        if (!command.out.empty() && IsWord(command.out, Lower(command.ledger))) {
            command.error = L"/station writes its figures to another file than the ledger.";
        }
    }
    return command;
}

bool ReadLedgerBytes(StationHost& host, const std::wstring& path, std::string& bytes, std::string& error) {
    const int64_t deadline = host.NowMs() + kStationReadRetryMs;
    for (;;) {
        const StationIo io = host.Read(path, bytes);
        if (io == StationIo::kDone) return true;
        // Only a busy file is tried again. The deadline is checked after a read, so even a slow
        // first read counts as a try; quick ones come to about 21 (2000 ms in steps of 100).
        if (io == StationIo::kFailed || host.NowMs() >= deadline) {
            error = std::string("cannot read the ledger: ") +
                    (io == StationIo::kBusy ? "another program holds it (" : "") + host.LastErrorText() +
                    (io == StationIo::kBusy ? ")" : "");
            return false;
        }
        host.SleepMs(kStationReadStepMs);
    }
}

int RunStationCommand(StationHost& host, const StationCommand& command) {
    constexpr int kFailed = 2;
    // Nothing goes to `out` here: it may be empty, or name the ledger itself, which an error line
    // would overwrite.
    if (!command.error.empty()) {
        std::string line = "Error: ";
        for (wchar_t c : command.error) line += static_cast<char>(c);  // the errors' words are ASCII
        host.Tell(line);
        return kFailed;
    }
    std::string bytes, error;
    if (!ReadLedgerBytes(host, command.ledger, bytes, error)) {
        host.Tell("Error: " + error);
        host.Write(command.out, "Error: " + error + "\r\n");
        return kFailed;
    }
    const LedgerRead ledger = ReadLedger(bytes);
    if (host.Write(command.out, FormatStationFigures(ledger, ComputeStationFigures(ledger)))) return 0;
    host.Tell("Error: cannot write the figures: " + host.LastErrorText());
    return kFailed;
}

}  // namespace unit_verdict
