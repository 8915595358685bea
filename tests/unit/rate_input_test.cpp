// The raw-input side of the report-rate window that runs without Windows: the
// GetRawInputBuffer block layouts of 64-bit, 32-bit and WOW64 programs, the
// check of which one a buffer has, and the queue that hands reports from the
// reader thread to the window.
#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <thread>
#include <vector>

#include "raw_input_layout.h"
#include "report_queue.h"

namespace mouse_tester {
namespace {

// Builds a buffer the way GetRawInputBuffer lays it out for `layout`.
struct BufferBuilder {
    RawInputLayout layout;
    std::vector<uint8_t> bytes;

    template <class T>
    void Put(size_t at, T value) {
        std::memcpy(bytes.data() + at, &value, sizeof value);
    }
    // Returns where the block starts. wParam is RIM_INPUTSINK; `payload` a
    // keyboard's 16 bytes writes a keyboard's size with junk for its data.
    size_t Block(uint32_t type, uint64_t device, uint16_t flags, uint16_t buttonFlags, int16_t data, int32_t x,
                 int32_t y, size_t payload = kRawMouseBytes) {
        bytes.resize((bytes.size() + layout.align - 1) / layout.align * layout.align, 0xCD);
        const size_t at = bytes.size();
        const size_t size = layout.headerBytes + payload;
        bytes.resize(at + size, 0xCD);  // junk in the padding
        Put<uint32_t>(at, type);
        Put<uint32_t>(at + 4, static_cast<uint32_t>(size));
        if (layout.handleBytes == 8) {
            Put<uint64_t>(at + 8, device);
            Put<uint64_t>(at + 16, 1);
        } else {
            Put<uint32_t>(at + 8, static_cast<uint32_t>(device));
            Put<uint32_t>(at + 12, 1);
        }
        const size_t m = at + layout.headerBytes;
        if (payload >= kRawMouseBytes) {
            Put<uint16_t>(m, flags);
            Put<uint16_t>(m + 4, buttonFlags);
            Put<int16_t>(m + 6, data);
            Put<int32_t>(m + 12, x);
            Put<int32_t>(m + 16, y);
        }
        return at;
    }
    // A mouse block as the system writes it: no junk in the data's unused
    // fields (ulRawButtons, ulExtraInformation, the padding).
    size_t CleanMouse(uint64_t device, uint16_t buttonFlags, int16_t data, int32_t x, int32_t y) {
        const size_t at = Block(kRimTypeMouse, device, 0, 0, 0, 0, 0);
        std::memset(bytes.data() + at + layout.headerBytes, 0, kRawMouseBytes);
        Put<uint16_t>(at + layout.headerBytes + 4, buttonFlags);
        Put<int16_t>(at + layout.headerBytes + 6, data);
        Put<int32_t>(at + layout.headerBytes + 12, x);
        Put<int32_t>(at + layout.headerBytes + 16, y);
        return at;
    }
    // Three mice moving, a keyboard and a wheel turn, as the reader sees them.
    static BufferBuilder Typical(const RawInputLayout& layout) {
        BufferBuilder b{layout, {}};
        b.Block(kRimTypeMouse, 0x10041, 0, 0, 0, 3, 1);
        b.Block(kRimTypeMouse, 0x10041, 0, kRiLeftDown, 0, 0, 0);
        b.Block(kRimTypeKeyboard, 0x20003, 0, 0, 0, 0, 0, kRawKeyboardBytes);
        b.Block(kRimTypeMouse, 0x10041, 0, kRiWheel, 120, 0, 0);
        return b;
    }
};

constexpr size_t kTypicalBlocks = 4;

TEST(RateInput, BlocksOfEveryLayoutReadAlike) {
    const struct {
        const char* name;
        RawInputLayout layout;
    } layouts[] = {{"64-bit", kRawInput64}, {"32-bit", kRawInput32}, {"WOW64", kRawInputWow64}};
    for (const auto& l : layouts) {
        SCOPED_TRACE(l.name);
        BufferBuilder b{l.layout, {}};
        b.Block(kRimTypeMouse, 0x10041, 0, kRiLeftDown, 0, 5, -7);
        b.Block(1, 0x20003, 0, 0, 0, 0, 0, 16);  // a keyboard block of another size
        b.Block(kRimTypeMouse, 0x10041, kMouseMoveAbsolute, kRiWheel, -120, 65535, 0);
        b.Block(kRimTypeMouse, 0, 0, 0, 0, 0, 0);  // injected input carries no device
        std::vector<RawReport> got;
        // The result counts the blocks walked, the keyboard's included, while only the three mouse
        // blocks reach the callback. The stamp 777 is passed in, not read from a block.
        EXPECT_EQ(ParseRawInputBuffer(b.bytes.data(), b.bytes.size(), 4, l.layout, 777,
                                      [&](const RawReport& r) { got.push_back(r); }),
                  4u);
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(got[0].device, 0x10041u);
        EXPECT_EQ(got[0].x, 5);
        EXPECT_EQ(got[0].y, -7);
        EXPECT_EQ(got[0].buttonFlags, kRiLeftDown);
        EXPECT_FALSE(got[0].absolute);
        EXPECT_EQ(got[0].ticks, 777);
        EXPECT_TRUE(got[1].absolute);
        EXPECT_EQ(got[1].buttonData, -120);
        EXPECT_EQ(got[1].x, 65535);
        EXPECT_EQ(got[2].device, 0u);
    }
}

TEST(RateInput, ABlockThatRunsPastTheBufferEndsTheRead) {
    BufferBuilder b{kRawInput64, {}};
    b.Block(kRimTypeMouse, 1, 0, 0, 0, 1, 1);
    b.Block(kRimTypeMouse, 1, 0, 0, 0, 2, 2);
    int seen = 0;
    auto count = [&](const RawReport&) { ++seen; };
    // Told of more blocks than there are; cut short; a size below a header.
    EXPECT_EQ(ParseRawInputBuffer(b.bytes.data(), b.bytes.size(), 5, kRawInput64, 0, count), 2u);
    // One byte short, the second block no longer fits, but the first is still delivered.
    EXPECT_EQ(ParseRawInputBuffer(b.bytes.data(), b.bytes.size() - 1, 2, kRawInput64, 0, count), 1u);
    // Offset 4 is the first block's size field. A size of 8 gives no usable step to the next
    // block, so the walk ends before counting even this one.
    b.Put<uint32_t>(4, 8);
    EXPECT_EQ(ParseRawInputBuffer(b.bytes.data(), b.bytes.size(), 2, kRawInput64, 0, count), 0u);
    // The three reads delivered 2 + 1 + 0 reports.
    EXPECT_EQ(seen, 3);
}

// The reader tries the layout that IsWow64Process suggests first and keeps
// the one the first blocks parse in: the header's size and type agree, the
// data lies where that layout puts it.
TEST(RateInput, TheFirstBlocksTellTheLayout) {
    const RawInputLayout* const native32First[] = {&kRawInput32, &kRawInputWow64};
    const RawInputLayout* const wow64First[] = {&kRawInputWow64, &kRawInput32};
    const RawInputLayout* const only64[] = {&kRawInput64};
    const struct {
        const char* name;
        RawInputLayout written;
        std::span<const RawInputLayout* const> candidates;
        const RawInputLayout* expected;
    } cases[] = {
        {"64-bit program", kRawInput64, only64, &kRawInput64},
        {"32-bit program under WOW64", kRawInputWow64, wow64First, &kRawInputWow64},
        {"WOW64 although IsWow64Process said no", kRawInputWow64, native32First, &kRawInputWow64},
        {"32-bit Windows", kRawInput32, native32First, &kRawInput32},
        {"32-bit layout although IsWow64Process said WOW64", kRawInput32, wow64First, &kRawInput32},
        {"32-bit blocks for a 64-bit program", kRawInput32, only64, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BufferBuilder b = BufferBuilder::Typical(c.written);
        EXPECT_EQ(MatchRawInputLayout(b.bytes.data(), b.bytes.size(), kTypicalBlocks, c.candidates), c.expected);
    }
}

// Blocks that no layout reads: the reader falls back to one report at a
// time. Each fault is made in the second block of a WOW64 buffer, so the
// first one still parses and the parse stops at the fault.
TEST(RateInput, BrokenBlocksParseInNoLayout) {
    const RawInputLayout* const candidates[] = {&kRawInputWow64, &kRawInput32};
    const struct {
        const char* name;
        void (*spoil)(BufferBuilder& b, size_t at);
    } cases[] = {
        // Wine's conversion once wrote the 32-bit size over 64-bit offsets.
        {"32-bit size over the 64-bit header", [](BufferBuilder& b, size_t at) { b.Put<uint32_t>(at + 4, 40); }},
        {"a size past the buffer", [](BufferBuilder& b, size_t at) { b.Put<uint32_t>(at + 4, 4096); }},
        {"a size below a header", [](BufferBuilder& b, size_t at) { b.Put<uint32_t>(at + 4, 8); }},
        {"an unknown type", [](BufferBuilder& b, size_t at) { b.Put<uint32_t>(at, 7); }},
        {"a keyboard's type on a mouse's size", [](BufferBuilder& b, size_t at) { b.Put<uint32_t>(at, 1); }},
        {"junk for wParam", [](BufferBuilder& b, size_t at) { b.Put<uint64_t>(at + 16, 0xCDCDCDCDCDCDCDCDu); }},
        {"mouse flags no mouse sends", [](BufferBuilder& b, size_t at) { b.Put<uint16_t>(at + 24, 0xCDCD); }},
        {"button flags no mouse sends", [](BufferBuilder& b, size_t at) { b.Put<uint16_t>(at + 28, 0xF000); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BufferBuilder b{kRawInputWow64, {}};
        b.Block(kRimTypeMouse, 1, 0, 0, 0, 3, 1);
        const size_t second = b.Block(kRimTypeMouse, 1, 0, 0, 0, 4, 1);
        b.Block(kRimTypeMouse, 1, 0, 0, 0, 5, 1);
        c.spoil(b, second);
        EXPECT_EQ(MatchRawInputLayout(b.bytes.data(), b.bytes.size(), 3, candidates), nullptr);
        std::vector<int32_t> xs;
        EXPECT_EQ(ParseRawInputBuffer(b.bytes.data(), b.bytes.size(), 3, kRawInputWow64, 0,
                                      [&](const RawReport& r) { xs.push_back(r.x); }),
                  1u);
        EXPECT_EQ(xs, std::vector<int32_t>{3});
    }
    // A HID block's size is its head and its reports exactly.
    BufferBuilder hid{kRawInput64, {}};
    const size_t at = hid.Block(kRimTypeHid, 5, 0, 0, 0, 0, 0, kRawHidHeadBytes + 2 * 7);
    hid.Put<uint32_t>(at + 24, 7);  // dwSizeHid
    hid.Put<uint32_t>(at + 28, 2);  // dwCount
    const RawInputLayout* const only64[] = {&kRawInput64};
    EXPECT_EQ(MatchRawInputLayout(hid.bytes.data(), hid.bytes.size(), 1, only64), &kRawInput64);
    hid.Put<uint32_t>(at + 28, 3);
    EXPECT_EQ(MatchRawInputLayout(hid.bytes.data(), hid.bytes.size(), 1, only64), nullptr);
}

// A layout is trusted only once the first buffered block is the report that
// GetRawInputData gave for it, read in the program's own layout.
TEST(RateInput, TheFirstBlockMustBeTheReportGetRawInputDataGave) {
    const RawInputLayout* const wow64First[] = {&kRawInputWow64, &kRawInput32};
    const RawInputLayout* const native32First[] = {&kRawInput32, &kRawInputWow64};
    const RawInputLayout* const only64[] = {&kRawInput64};
    struct Report {
        uint64_t device;
        uint16_t buttonFlags;
        int16_t data;
        int32_t x, y;
    };
    constexpr Report kMove{0x10041, 0, 0, 3, 1}, kClick{0x10041, kRiLeftDown, 0, 0, 0};
    constexpr Report kIdle{0x10041, 0, 0, 0, 0};
    const struct {
        const char* name;
        RawInputLayout written, own;
        std::span<const RawInputLayout* const> candidates;
        Report first, gotByGetRawInputData;
        uint32_t sizeWritten;  // 0: the layout's own
        const RawInputLayout* expected;
    } cases[] = {
        {"64-bit program", kRawInput64, kRawInput64, only64, kMove, kMove, 0, &kRawInput64},
        {"32-bit program under WOW64", kRawInputWow64, kRawInput32, wow64First, kMove, kMove, 0, &kRawInputWow64},
        {"WOW64 although IsWow64Process said no", kRawInputWow64, kRawInput32, native32First, kClick, kClick, 0,
         &kRawInputWow64},
        {"32-bit Windows", kRawInput32, kRawInput32, native32First, kMove, kMove, 0, &kRawInput32},
        // The 64-bit header with the 32-bit size: it parses as the 32-bit
        // layout, whose offsets read the header's wParam as the mouse data.
        {"64-bit header, size 40, a move", kRawInputWow64, kRawInput32, wow64First, kMove, kMove, 40, nullptr},
        {"64-bit header, size 40, a click", kRawInputWow64, kRawInput32, native32First, kClick, kClick, 40, nullptr},
        {"another report first", kRawInputWow64, kRawInput32, wow64First, kMove, {0x10041, 0, 0, 4, 1}, 0, nullptr},
        {"another device first", kRawInput64, kRawInput64, only64, kMove, {0x10042, 0, 0, 3, 1}, 0, nullptr},
        // An idle report reads alike at either offset: it confirms nothing.
        {"an idle report", kRawInputWow64, kRawInput32, wow64First, kIdle, kIdle, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BufferBuilder buffer{c.written, {}};
        buffer.CleanMouse(c.first.device, c.first.buttonFlags, c.first.data, c.first.x, c.first.y);
        if (c.sizeWritten != 0) buffer.Put<uint32_t>(4, c.sizeWritten);
        BufferBuilder reference{c.own, {}};
        const Report& r = c.gotByGetRawInputData;
        reference.CleanMouse(r.device, r.buttonFlags, r.data, r.x, r.y);
        EXPECT_EQ(ConfirmRawInputLayout(buffer.bytes.data(), buffer.bytes.size(), 1, c.candidates,
                                        reference.bytes.data(), reference.bytes.size(), c.own),
                  c.expected);
    }
    // What the check without GetRawInputData made of that block: the 32-bit
    // layout, and a report that no mouse sent.
    BufferBuilder b{kRawInputWow64, {}};
    b.Block(kRimTypeMouse, 0x10041, 0, 0, 0, 3, 1);
    b.Put<uint32_t>(4, 40);
    EXPECT_EQ(MatchRawInputLayout(b.bytes.data(), b.bytes.size(), 1, wow64First), &kRawInput32);
    std::vector<int32_t> xs;
    ParseRawInputBuffer(b.bytes.data(), b.bytes.size(), 1, kRawInput32, 0, [&](const RawReport& r) { xs.push_back(r.x); });
    EXPECT_NE(xs, std::vector<int32_t>{3});
}

TEST(RateInput, OnlyAReportThatReadsApartAtTheOtherOffsetConfirmsALayout) {
    const struct {
        const char* name;
        uint16_t buttonFlags;
        int32_t x, y;
        bool tells;
    } cases[] = {
        {"idle", 0, 0, 0, false}, {"a move", 0, 3, 1, true}, {"a move down only", 0, 0, -1, true},
        {"a press", kRiLeftDown, 0, 0, true}, {"a wheel notch", kRiWheel, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const RawInputLayout& own : {kRawInput32, kRawInput64}) {
            BufferBuilder b{own, {}};
            b.CleanMouse(7, c.buttonFlags, 0, c.x, c.y);
            EXPECT_EQ(RawInputReferenceTellsLayoutsApart(b.bytes.data(), b.bytes.size(), own), c.tells);
        }
    }
    BufferBuilder keyboard{kRawInput32, {}};
    keyboard.Block(kRimTypeKeyboard, 7, 0, 0, 0, 0, 0, kRawKeyboardBytes);
    EXPECT_FALSE(RawInputReferenceTellsLayoutsApart(keyboard.bytes.data(), keyboard.bytes.size(), kRawInput32));
}

// Under WOW64 the 64-bit header's handle is kept to its low 32 bits, as the
// 32-bit GetRawInputData gives it: one device, however it was read.
TEST(RateInput, AWow64HandleIsItsLow32Bits) {
    BufferBuilder b{kRawInputWow64, {}};
    b.Block(kRimTypeMouse, 0xFFFFFFFF00010041u, 0, 0, 0, 1, 0);
    uint64_t device = 0;
    EXPECT_EQ(ParseRawInputBuffer(b.bytes.data(), b.bytes.size(), 1, kRawInputWow64, 0,
                                  [&](const RawReport& r) { device = r.device; }),
              1u);
    EXPECT_EQ(device, 0x10041u);
}

TEST(RateInput, QueueWrapsAndRefusesWhenFull) {
    ReportQueue<int, 8> queue;
    int out[8];
    // Three rounds send 24 items through 8 slots, so positions must wrap. All 8 slots are usable,
    // and the refused 99 leaves no trace: the pops give 3, 5, then 0 items.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 8; ++i) EXPECT_TRUE(queue.Push(round * 10 + i));
        EXPECT_FALSE(queue.Push(99));
        EXPECT_EQ(queue.Pop(out, 3), 3u);
        EXPECT_EQ(out[0], round * 10);
        EXPECT_EQ(queue.Pop(out, 8), 5u);
        EXPECT_EQ(out[4], round * 10 + 7);
        EXPECT_EQ(queue.Pop(out, 8), 0u);
    }
}

TEST(RateInput, QueueHandsOverEveryItemInOrderAcrossThreads) {
    static ReportQueue<uint32_t, 1024> queue;
    constexpr uint32_t kItems = 2'000'000;
    std::thread producer([&] {
        // The index moves on only when Push accepts, so a full queue makes the producer offer the
        // same item again.
        for (uint32_t i = 0; i < kItems;) {
            if (queue.Push(i)) ++i;
        }
    });
    uint32_t expected = 0;
    uint32_t out[256];
    while (expected < kItems) {
        const size_t n = queue.Pop(out, 256);
        // Each item is its own sequence number, so a lost, repeated or swapped one shows up as a
        // mismatch.
        for (size_t i = 0; i < n; ++i) ASSERT_EQ(out[i], expected++);
    }
    producer.join();
}

}  // namespace
}  // namespace mouse_tester
