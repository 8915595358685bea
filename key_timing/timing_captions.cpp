/*
 * Shifts caption ids by 100 for locale 1028 only; other locales get 0.
 */
#include "timing_captions.h"

namespace keyboard_tester {

namespace {
constexpr uint32_t kLcidChineseTaiwan = 1028;
}

int TimingCaptionOffset(uint32_t lcid) {
    return lcid == kLcidChineseTaiwan ? kTimingTraditionalOffset : 0;
}

}  // namespace keyboard_tester
