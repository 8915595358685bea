/*
 * Turns ended units into CSV text and appends that text to a shared file through a LedgerHost. Add
 * renders a record at once and queues its row in the writer; Append does this and then writes,
 * while Flush writes what earlier calls left queued. Write repeats a whole open-to-close attempt
 * while the host reports busy, and empties the queue only after success. On failure the rows stay
 * queued, and the next write sends them together.
 */
#include "ledger.h"

#include <algorithm>
#include <cstdio>

namespace unit_verdict {

namespace {

// The comma depends on the line already holding text, so the first field must not be empty; the
// header starts with Time and a row with its formatted time.
void AppendField(std::string& line, std::string_view field) {
    if (!line.empty()) line += ',';
    line += CsvField(field);
}

// One attempt: open, lock, look whether the file is new, write, close.
LedgerIo WriteOnce(LedgerHost& host, const std::string& header, const std::string& rows, bool& wroteHeader) {
    LedgerIo io = host.Open();
    if (io != LedgerIo::kDone) return io;
    bool empty = false;
    io = host.Lock();
    if (io == LedgerIo::kDone) io = host.IsEmpty(empty);
    if (io == LedgerIo::kDone) io = host.Write(empty ? header + rows : rows);
    // Runs even when Lock, IsEmpty or Write was not done, so a retry starts with a fresh Open and
    // the lock is not kept during the pause.
    host.Close();
    wroteHeader = io == LedgerIo::kDone && empty;
    return io;
}

}  // namespace

std::string FormatLocalTime(const LocalTime& time) {
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month, time.day, time.hour,
                  time.minute, time.second);
    return text;
}

// For example, a"b becomes "a""b".
std::string CsvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string SpreadsheetText(std::string_view text) {
    // The empty test comes first because front() needs at least one character.
    if (text.empty() || std::string_view("=+-@\t\r").find(text.front()) == std::string_view::npos) {
        return std::string(text);
    }
    std::string cell(1, '\'');
    cell.append(text);
    return cell;
}

std::string LedgerHeader(const UnitRecord& record) {
    std::string line;
    for (const char* column : kLedgerColumns) AppendField(line, column);
    for (const LedgerCount& count : record.counts) AppendField(line, count.name);
    for (const char* column : kLedgerLastColumns) AppendField(line, column);
    return line + "\r\n";
}

// The field order must match LedgerHeader. SpreadsheetText runs before CSV quoting, so =A,B ends
// up as "'=A,B" with the apostrophe inside the quotes.
std::string LedgerRow(const UnitRecord& record) {
    std::string line;
    AppendField(line, FormatLocalTime(record.time));
    for (std::string_view text : {std::string_view(record.tool), std::string_view(record.toolVersion),
                                  std::string_view(record.unit), std::string_view(record.layoutOrDevice),
                                  std::string_view(record.profileOrButtons), record.verdict.Word()}) {
        AppendField(line, SpreadsheetText(text));
    }
    AppendField(line, SpreadsheetText(record.verdict.ReasonsText()));
    for (const LedgerCount& count : record.counts) AppendField(line, count.value);
    AppendField(line, SpreadsheetText(record.device));
    AppendField(line, record.verdict.CodesText());
    AppendField(line, SpreadsheetText(record.station));
    return line + "\r\n";
}

AppendResult LedgerWriter::Append(LedgerHost& host, const UnitRecord& record) {
    // Returns without calling the host, so rows already pending stay pending.
    if (!record.anythingTested) {
        AppendResult skipped;
        skipped.status = AppendStatus::kSkipped;
        return skipped;
    }
    Add(record);
    return Write(host);
}

void LedgerWriter::Add(const UnitRecord& record) {
    if (!record.anythingTested) return;
    // The first pending record sets the header for the whole batch, so records queued together
    // need the same count columns.
    if (pendingRows_ == 0) header_ = LedgerHeader(record);
    pending_ += LedgerRow(record);
    ++pendingRows_;
}

AppendResult LedgerWriter::Flush(LedgerHost& host) {
    if (pendingRows_ == 0) return AppendResult{};
    return Write(host);
}

AppendResult LedgerWriter::Write(LedgerHost& host) {
    AppendResult result;
    const int64_t deadline = host.NowMs() + retry_.totalMs;
    for (;;) {
        ++result.attempts;
        const LedgerIo io = WriteOnce(host, header_, pending_, result.wroteHeader);
        if (io == LedgerIo::kDone) {
            result.status = AppendStatus::kWritten;
            result.rowsWritten = pendingRows_;
            pending_.clear();
            pendingRows_ = 0;
            return result;
        }
        result.error = host.LastError();
        const int64_t left = deadline - host.NowMs();
        // A failure ends the loop at once; only busy is retried, and at least one attempt is made
        // even with a zero time limit.
        if (io == LedgerIo::kFailed || left <= 0) {
            result.status = io == LedgerIo::kFailed ? AppendStatus::kFailed : AppendStatus::kBusy;
            return result;
        }
        // The pause is cut to the time left: with 30 ms left and a 50 ms step it sleeps 30, then
        // tries again.
        host.SleepMs(static_cast<int>(std::min<int64_t>(retry_.stepMs, left)));
    }
}

std::string AppendFailureText(const AppendResult& result, int pendingRows) {
    if (result.status == AppendStatus::kWritten || result.status == AppendStatus::kSkipped) return {};
    std::string text = "Ledger not written: ";
    text += result.status == AppendStatus::kBusy ? "the file is in use by another program"
                                                 : "the file cannot be opened or written";
    text += " (error " + std::to_string(result.error) + "). ";
    text += CountedReason(static_cast<uint64_t>(pendingRows), "row waits", "rows wait");
    text += " for the next try.";
    return text;
}

}  // namespace unit_verdict
