// Which language the windows beyond the original program show (both tools'
// timing windows and the bench controls): English on a system whose default
// locale is not Chinese, so that an operator anywhere can read them; Chinese
// in the script of the locale otherwise. Reports, summaries and the ledger
// are English everywhere. Portable.
#pragma once

#include <cstdint>

namespace unit_verdict {

enum class CaptionLanguage { kEnglish, kSimplifiedChinese, kTraditionalChinese };

// `lcid`: GetSystemDefaultLCID(). Traditional: Taiwan 1028 (0x0404), Hong Kong
// 3076 (0x0C04), Macau 5124 (0x1404) and neutral zh-Hant (0x7C04); every
// other Chinese locale (PRC 2052, Singapore 4100, zh-Hans, ...) Simplified.
// A sort order in the LCID's upper bits changes nothing.
CaptionLanguage BenchCaptionLanguage(uint32_t lcid);

}  // namespace unit_verdict
