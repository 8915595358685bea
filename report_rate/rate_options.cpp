#include "rate_options.h"

#include <cwctype>

namespace mouse_tester {

namespace {
bool IsSwitch(const std::wstring& arg, const wchar_t* name) {
    if (arg.size() < 2 || (arg[0] != L'/' && arg[0] != L'-')) return false;
    const std::wstring rest = arg.substr(1);
    size_t i = 0;
    for (; name[i] != L'\0'; ++i) {
        if (i >= rest.size() || static_cast<wchar_t>(std::towlower(static_cast<wint_t>(rest[i]))) != name[i]) return false;
    }
    return i == rest.size();
}
}  // namespace

RateOptions ParseRateOptions(const std::vector<std::wstring>& args) {
    RateOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        std::wstring* target = IsSwitch(args[i], L"rate") ? &options.summaryPath
                               : IsSwitch(args[i], L"load") ? &options.logPath
                                                            : nullptr;
        if (target == nullptr) continue;
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            options.error = args[i] + L" needs a path.";
            continue;
        }
        *target = args[++i];
    }
    return options;
}

}  // namespace mouse_tester
