// The raw-input side of the report-rate window that runs without Windows: the
// GetRawInputBuffer block layouts of 64-bit, 32-bit and WOW64 programs, and
// the queue that hands reports from the reader thread to the window.
#include <gtest/gtest.h>

#include <cstring>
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

    // Copies the value in as raw bytes, so a field can sit at any alignment. The vector does not
    // grow here: Block has to resize it first. T sets the field's width, which is why the calls
    // spell it out.
    template <class T>
    void Put(size_t at, T value) {
        std::memcpy(bytes.data() + at, &value, sizeof value);
    }
    void Block(uint32_t type, uint64_t device, uint16_t flags, uint16_t buttonFlags, int16_t data, int32_t x,
               int32_t y, size_t payload = kRawMouseBytes) {
        // Rounds the size up to a multiple of the alignment: with 8, 44 bytes become (44 + 7) / 8
        // * 8 = 48. The padding goes in front of a block, so the buffer ends exactly where its
        // last block does.
        bytes.resize((bytes.size() + layout.align - 1) / layout.align * layout.align, 0xCD);
        const size_t at = bytes.size();
        const size_t size = layout.headerBytes + payload;
        bytes.resize(at + size, 0xCD);  // junk in the padding
        Put<uint32_t>(at, type);
        // The size field covers header and payload but not the padding, so a reader must align
        // again to find the next block.
        Put<uint32_t>(at + 4, static_cast<uint32_t>(size));
        if (layout.handleBytes == 8) {
            Put<uint64_t>(at + 8, device);
        } else {
            Put<uint32_t>(at + 8, static_cast<uint32_t>(device));
        }
        const size_t m = at + layout.headerBytes;
        // A shorter payload keeps its 0xCD filling: y alone, at offset 16, would run past the end
        // of a 16-byte one.
        if (payload >= kRawMouseBytes) {
            Put<uint16_t>(m, flags);
            Put<uint16_t>(m + 4, buttonFlags);
            Put<int16_t>(m + 6, data);
            Put<int32_t>(m + 12, x);
            Put<int32_t>(m + 16, y);
        }
    }
};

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
