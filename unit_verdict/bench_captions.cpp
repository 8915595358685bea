/*
 * Reduces a locale id to its language id and picks the caption language from that, with English
 * for every primary language but Chinese.
 */
#include "bench_captions.h"

namespace unit_verdict {

namespace {
constexpr uint32_t kLangChinese = 0x04;  // PRIMARYLANGID
constexpr uint32_t kTraditionalLangIds[] = {0x0404, 0x0C04, 0x1404, 0x7C04};
}  // namespace

CaptionLanguage BenchCaptionLanguage(uint32_t lcid) {
    const uint32_t langId = lcid & 0xFFFF;  // LANGIDFROMLCID: drops the sort id
    // The low ten bits hold the primary language: 0x0C04 & 0x3FF is 0x04.
    if ((langId & 0x3FF) != kLangChinese) return CaptionLanguage::kEnglish;
    for (uint32_t traditional : kTraditionalLangIds) {
        if (langId == traditional) return CaptionLanguage::kTraditionalChinese;
    }
    return CaptionLanguage::kSimplifiedChinese;
}

}  // namespace unit_verdict
