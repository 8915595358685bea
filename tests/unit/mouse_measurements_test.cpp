// Motion sums and extremes, resolution and angle, wheel counters, button
// images and the reset of every read-out, checked against a recording fake of
// the window's controls.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "mouse_measurements.h"
#include "recording_mouse_controls.h"

namespace mouse_tester {
namespace {

using testing::CallLog;
using testing::RecordingMouseControls;
using Lines = std::vector<std::string>;

// Members are built in declaration order: the log first, then the controls that record into it,
// then the measurements that drive the controls. Reordering them would hand a constructor an
// object not yet built.
class MeasurementsTest : public ::testing::Test {
protected:
    CallLog log;
    RecordingMouseControls controls{log};
    MouseMeasurements m{controls};

    // Clears the whole sample first, so buttons and axes left from an earlier call cannot leak
    // into the next measurement.
    void Sample(int32_t x, int32_t y, int32_t z = 0) {
        m.sample = {};
        m.sample.lX = x;
        m.sample.lY = y;
        m.sample.lZ = z;
    }
};

// ---------------------------------------------------------------- resolution

struct ResolutionCase {
    int32_t sumX, sumY;
    uint8_t inches;
    int32_t cpi;
};

// The length is a whole number and the division rounds down again: (40000, -40000) over 9 inches
// gives 56568 / 9 = 6285. Zero inches yields 0 instead of a division by zero. A result past
// INT32_MAX is held at that maximum, as when both sums are INT32_MIN over 1 inch, where the length
// is 3037000499.
TEST(Resolution, FloorOfTheDistanceOverTheInches) {
    const ResolutionCase cases[] = {
        {3, 4, 1, 5},
        {3, 4, 2, 2},
        {1000, 0, 3, 333},
        {600, 800, 9, 111},
        {1, 1, 1, 1},
        {-3, -4, 1, 5},
        // squares summing past 2^31 - 1
        {50000, 0, 1, 50000},
        {40000, -40000, 9, 6285},
        {0, INT32_MIN, 2, 1073741824},
        {INT32_MIN, INT32_MIN, 3, 1012333499},  // floor(sqrt(2^63)) / 3
        // past the 32-bit member: the largest value it holds
        {INT32_MIN, INT32_MIN, 1, INT32_MAX},
        // no direction and no distance
        {0, 0, 1, 0},
        {3, 4, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResolutionOf(c.sumX, c.sumY, c.inches), c.cpi)
            << "sums (" << c.sumX << ", " << c.sumY << ") over " << int(c.inches);
    }
}

// Two squares of INT32_MIN add up to 2^63, which needs an unsigned 64-bit sum. Exact squares are
// paired with the number one below, because (2^31 - 1)^2 and its predecessor round to the same
// double, so a plain floating-point root would give 2147483647 for both.
TEST(Resolution, IntegerSquareRootIsExactAcrossThe64BitRange) {
    const struct {
        uint64_t n, root;
    } cases[] = {
        {0, 0},
        {1, 1},
        {24, 4},
        {25, 5},
        {4611686014132420609ULL, 2147483647ULL},       // (2^31 - 1)^2
        {4611686014132420608ULL, 2147483646ULL},       // one below it
        {9223372036854775808ULL, 3037000499ULL},       // 2^63
        {9223372030926249001ULL, 3037000499ULL},       // 3037000499^2
        {9223372030926249000ULL, 3037000498ULL},
        {18446744073709551615ULL, 4294967295ULL},      // 2^64 - 1
    };
    for (const auto& c : cases) EXPECT_EQ(IntegerSqrt(c.n), c.root) << c.n;
}

// --------------------------------------------------------------------- angle

TEST(Angle, WholeDegreesReflectedBySigns) {
    // The base angle is atan(|y| / |x|) cut to whole degrees, then reflected by the signs, with
    // negative y pointing to 90. For 3 and 4 it is 53, giving 53, 180 - 53 = 127, 180 + 53 = 233
    // and 360 - 53 = 307. Cutting comes before reflecting, so (1000, 1) gives 360 - 0 = 360 and
    // not 359.
    const struct {
        int32_t sumX, sumY, degrees;
    } cases[] = {
        {3, -4, 53},     {-3, -4, 127},   {-3, 4, 233},     {3, 4, 307},
        {100, -100, 45}, {-100, -100, 135}, {-100, 100, 225}, {100, 100, 315},
        {0, -5, 90},     {0, 5, 270},     {1000, 0, 0},     {-1000, 0, 180},
        {1000, 1, 360},  {1000, -1, 0},   {-1000, 1, 180},  {866, -500, 30},
        {500, -866, 59},
        {50000, 0, 0},   {40000, -40000, 45},
        {0, INT32_MIN, 90}, {INT32_MIN, 0, 180}, {INT32_MAX, INT32_MIN, 45},
        {INT32_MIN, INT32_MIN, 135}, {0, INT32_MAX, 270},
        {0, 0, 0},  // back at the start: no direction, shown as 0
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AngleOf(c.sumX, c.sumY), c.degrees) << "sums (" << c.sumX << ", " << c.sumY << ")";
    }
}

// -------------------------------------------------------------------- motion

TEST_F(MeasurementsTest, SampleWithoutMotionUpdatesNothing) {
    m.runOptions.resolutionMode = 1;
    Sample(0, 0);
    m.MeasureMotion();
    EXPECT_EQ(log.Take(), Lines{});
}

TEST_F(MeasurementsTest, MotionOnOneAxisUpdatesThatAxisAndTheResolution) {
    m.runOptions.resolutionMode = 1;
    m.distanceInches = 1;
    // Makes the sums (3, -4) after the sample, hence resolution 5 and angle 53. maxY stays 0,
    // which is why the later move of 7, taking sumY to 3, also makes 3 the new extreme.
    m.sumY = -4;
    Sample(3, 0);
    m.MeasureMotion();
    EXPECT_EQ(log.Take(), (Lines{"1013 text 3", "1023 text 3", "1016 text 5", "1027 text 53"}));
    EXPECT_EQ(m.countsPerInch, 5);

    m.runOptions.resolutionMode = 0;
    Sample(0, 7);
    m.MeasureMotion();
    EXPECT_EQ(log.Take(), (Lines{"1014 text 3", "1024 text 3"}));
    EXPECT_EQ(m.countsPerInch, 5);
}

// The extreme is that of the running sum, not of single moves. A sum of -100 only equals 100 in
// magnitude, so 100 stays; -150 is larger and replaces it; 150 then ties with -150 and changes
// nothing.
TEST_F(MeasurementsTest, ExtremeKeepsTheSignedValueOfStrictlyLargestMagnitude) {
    const struct {
        int32_t lX;
        const char* sum;
        const char* max;
    } steps[] = {{100, "100", "100"}, {-200, "-100", "100"}, {-50, "-150", "-150"}, {300, "150", "-150"}};
    for (const auto& s : steps) {
        Sample(s.lX, 0);
        m.MeasureMotion();
        EXPECT_EQ(log.Take(), (Lines{std::string("1013 text ") + s.sum, std::string("1023 text ") + s.max}));
    }
    EXPECT_EQ(m.maxX, -150);
}

TEST_F(MeasurementsTest, SumsWrapAroundWithoutUndefinedBehaviour) {
    // One count more wraps the sum to INT32_MIN. The magnitude of that value does not fit in
    // int32_t, so the extreme cannot be found by comparing 32-bit absolute values.
    m.sumX = INT32_MAX;
    m.maxX = INT32_MAX;
    Sample(1, 0);
    m.MeasureMotion();
    EXPECT_EQ(m.sumX, INT32_MIN);
    EXPECT_EQ(m.maxX, INT32_MIN);  // |-2^31| is larger than 2^31 - 1
    EXPECT_EQ(controls.Text(1013), "-2147483648");
}

TEST_F(MeasurementsTest, ResolutionModeTakesSumsBackToTheStart) {
    m.runOptions.resolutionMode = 1;
    // The move of -5 brings sumX back to 0 while the extreme stays 5. With both sums 0 there is no
    // direction, and the angle is shown as 0.
    m.sumX = m.maxX = 5;
    Sample(-5, 0);
    m.MeasureMotion();
    EXPECT_EQ(log.Take(), (Lines{"1013 text 0", "1023 text 5", "1016 text 0", "1027 text 0"}));
}

// --------------------------------------------------------------------- reset

TEST_F(MeasurementsTest, ResetZeroesEveryReadOutInOrder) {
    m.sumX = m.sumY = m.maxX = m.maxY = 9;
    m.wheelUpCount = m.wheelDownCount = 4;
    m.countsPerInch = 77;
    m.buttonDown[2] = 1;
    m.runOptions.distanceText = "7";
    // The range 6553600 is 100 * 65536: a minimum of 0 in the low word and a maximum of 100 in the
    // high word. The slider goes to 50, the middle.
    m.ResetMeasurements();
    EXPECT_EQ(log.Take(), (Lines{
                              "1013 text 0", "1014 text 0", "1023 text 0", "1024 text 0", "1016 text 0",
                              "1027 text 0",
                              "1004 PBM_SETRANGE 0 6553600", "1004 PBM_SETPOS 0 0", "1006 text 0",
                              "1005 PBM_SETRANGE 0 6553600", "1005 PBM_SETPOS 0 0", "1007 text 0",
                              "1026 TBM_SETRANGE 0 6553600", "1026 TBM_SETPOS 1 50", "1025 text 0",
                          }));
    EXPECT_EQ(m.sumX | m.sumY | m.maxX | m.maxY | m.wheelUpCount | m.wheelDownCount, 0);
    EXPECT_EQ(m.distanceInches, 7);
    EXPECT_EQ(m.countsPerInch, 77);  // kept, like the button states
    EXPECT_EQ(m.buttonDown[2], 1);
}

TEST_F(MeasurementsTest, DistanceTextIsParsedLikeADecimalScan) {
    const struct {
        const char* text;
        uint8_t inches;  // starting from 5
    } cases[] = {
        {"1", 1}, {"9", 9}, {" 3", 3}, {"+4", 4}, {"2 inches", 2},
        {"", 5}, {"x", 5}, {"-", 5}, {"99999999999", 5},  // no number: unchanged
        {"300", 44},                                        // kept in 8 bits
    };
    for (const auto& c : cases) {
        // Starting from 5 makes an unchanged value visible when the text holds no usable number.
        // Text after the digits is ignored, and 300 keeps its low 8 bits, 300 - 256 = 44.
        m.distanceInches = 5;
        m.runOptions.distanceText = c.text;
        m.ResetMeasurements();
        EXPECT_EQ(m.distanceInches, c.inches) << '"' << c.text << '"';
    }
}

// --------------------------------------------------------------------- wheel

struct WheelCase {
    std::vector<int32_t> samples;
    int32_t up, down;
    Lines lastSample;  // control updates of the last sample
};

// Each sample is divided by 120 and cut towards zero with no remainder carried over, so two
// samples of 119 count nothing while -359 counts 2. The sign picks the up or down controls even
// when the count is 0. Control 1025 shows up minus down, and the slider goes to 50 minus that: 3
// up and 1 down give 2 and position 48.
TEST_F(MeasurementsTest, WheelCountsWholeNotchesPerSample) {
    const WheelCase cases[] = {
        {{120}, 1, 0,
         {"1006 text 1", "1004 PBM_SETSTEP 1 0", "1004 PBM_STEPIT 0 0", "1025 text 1", "1026 TBM_SETPOS 1 49"}},
        {{-240}, 0, 2,
         {"1007 text 2", "1005 PBM_SETSTEP 2 0", "1005 PBM_STEPIT 0 0", "1025 text -2", "1026 TBM_SETPOS 1 52"}},
        {{60}, 0, 0,
         {"1006 text 0", "1004 PBM_SETSTEP 0 0", "1004 PBM_STEPIT 0 0", "1025 text 0", "1026 TBM_SETPOS 1 50"}},
        {{-60}, 0, 0,
         {"1007 text 0", "1005 PBM_SETSTEP 0 0", "1005 PBM_STEPIT 0 0", "1025 text 0", "1026 TBM_SETPOS 1 50"}},
        {{119, 119}, 0, 0,
         {"1006 text 0", "1004 PBM_SETSTEP 0 0", "1004 PBM_STEPIT 0 0", "1025 text 0", "1026 TBM_SETPOS 1 50"}},
        {{360, -120}, 3, 1,
         {"1007 text 1", "1005 PBM_SETSTEP 1 0", "1005 PBM_STEPIT 0 0", "1025 text 2", "1026 TBM_SETPOS 1 48"}},
        {{7200}, 60, 0,
         {"1006 text 60", "1004 PBM_SETSTEP 60 0", "1004 PBM_STEPIT 0 0", "1025 text 60",
          "1026 TBM_SETPOS 1 -10"}},  // the slider stops at its top end
        {{-359}, 0, 2,
         {"1007 text 2", "1005 PBM_SETSTEP 2 0", "1005 PBM_STEPIT 0 0", "1025 text -2", "1026 TBM_SETPOS 1 52"}},
        {{INT32_MIN}, 0, 17895697,
         {"1007 text 17895697", "1005 PBM_SETSTEP 17895697 0", "1005 PBM_STEPIT 0 0", "1025 text -17895697",
          "1026 TBM_SETPOS 1 17895747"}},
        {{0}, 0, 0, {}},
    };
    for (const auto& c : cases) {
        m.wheelUpCount = m.wheelDownCount = 0;
        for (int32_t z : c.samples) {
            // Drops the updates of the samples before, so that only the last sample's lines are
            // left to compare.
            log.Take();
            Sample(0, 0, z);
            m.MeasureWheel();
        }
        EXPECT_EQ(m.wheelUpCount, c.up) << "first lZ " << c.samples.front();
        EXPECT_EQ(m.wheelDownCount, c.down) << "first lZ " << c.samples.front();
        EXPECT_EQ(log.Take(), c.lastSample) << "first lZ " << c.samples.front();
    }
}

TEST_F(MeasurementsTest, WheelCountsWrapAround) {
    // One notch more wraps the counter to INT32_MIN, and with no down notches the difference shows
    // the same value.
    m.wheelUpCount = INT32_MAX;
    Sample(0, 0, 120);
    m.MeasureWheel();
    EXPECT_EQ(m.wheelUpCount, INT32_MIN);
    EXPECT_EQ(controls.Text(1025), "-2147483648");
}

// ------------------------------------------------------------------- buttons

TEST_F(MeasurementsTest, EachButtonSwapsTheImagesOfItsOwnPlaceInTheRow) {
    // rgbButtons index -> cell from the left: L, M, R, 4, 5, 6, 7, 8
    const int kCell[kButtonCount] = {0, 2, 1, 3, 4, 5, 6, 7};
    // Pressed images are 1031 to 1038 and released ones 1039 to 1046. Index 1 sits in cell 2, so
    // its press hides 1041 and shows 1033.
    for (int n = 0; n < kButtonCount; ++n) {
        const std::string pressed = std::to_string(1031 + kCell[n]);
        const std::string released = std::to_string(1039 + kCell[n]);
        Sample(0, 0);
        m.sample.rgbButtons[n] = 0x80;
        m.MeasureButtons();
        EXPECT_EQ(log.Take(), (Lines{released + " style hidden", pressed + " style visible",
                                     pressed + " WM_SETREDRAW 1 0", pressed + " invalidate"}))
            << "press of button " << n;
        m.MeasureButtons();  // still held: nothing to do
        EXPECT_EQ(log.Take(), Lines{}) << "button " << n << " held";
        m.sample.rgbButtons[n] = 0x7F;  // only bit 7 counts
        m.MeasureButtons();
        EXPECT_EQ(log.Take(), (Lines{pressed + " style hidden", released + " style visible",
                                     released + " WM_SETREDRAW 1 0", released + " invalidate"}))
            << "release of button " << n;
    }
}

TEST_F(MeasurementsTest, SeveralButtonsChangeInButtonOrder) {
    // Button 1 starts as held and the sample has it up, so it is a release and hides its pressed
    // image 1033; buttons 2 and 7 are presses and hide the released images 1040 and 1046.
    m.buttonDown[1] = 1;
    Sample(0, 0);
    m.sample.rgbButtons[2] = 0x80;
    m.sample.rgbButtons[7] = 0x80;
    m.MeasureButtons();
    Lines hiddenFirst;
    for (const auto& line : log.Take()) {
        if (line.ends_with("style hidden")) hiddenFirst.push_back(line);
    }
    EXPECT_EQ(hiddenFirst, (Lines{"1033 style hidden", "1040 style hidden", "1046 style hidden"}));
    EXPECT_EQ(m.buttonDown[1], 0);
    EXPECT_EQ(m.buttonDown[2], 1);
    EXPECT_EQ(m.buttonDown[7], 1);
}

// ---------------------------------------------------------------------- RES

TEST_F(MeasurementsTest, ResShowsOrHidesTheResolutionAndMovesTheFocusToStart) {
    for (int on : {1, 0}) {
        // The hook sets the option during the exchange, so the expected lines hold only if the
        // option is read after it. It captures the loop variable by reference, so each pass has to
        // install it anew.
        controls.onExchange = [&] { m.options.resolutionMode = on; };
        m.OnResClicked();
        const std::string vis = on ? " show" : " hide";
        const std::string en = on ? " enable" : " disable";
        EXPECT_EQ(log.Take(), (Lines{"exchange", "1016" + vis, "1020" + vis, "1027" + vis, "1028" + vis,
                                     "1029" + en, "1019" + en, "1030" + en, "1002 focus"}))
            << "RES " << on;
    }
}

}  // namespace
}  // namespace mouse_tester
