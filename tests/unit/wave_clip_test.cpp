// The key sounds' WAVE images: the committed clips, and images that are no
// clip or are cut short.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "key_table.h"
#include "wave_clip.h"

namespace keyboard_tester {
namespace {

// The stream buffer iterator takes raw bytes without skipping whitespace. A file that cannot be
// opened gives an empty vector.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Lowest byte first, as RIFF stores its numbers: 22050 is 0x5622 and is written 22 56 00 00.
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
// Copies exactly four characters, so an ID must have that many; "fmt " needs its trailing space.
void PutId(std::vector<uint8_t>& v, const char* id) {
    v.insert(v.end(), id, id + 4);
}

// RIFF WAVE with the given chunks; the RIFF size counts them all.
std::vector<uint8_t> Image(const std::vector<std::vector<uint8_t>>& chunks) {
    std::vector<uint8_t> v;
    PutId(v, "RIFF");
    // Holds the place of the RIFF size until all chunks are in.
    Put32(v, 0);
    PutId(v, "WAVE");
    for (const auto& c : chunks) v.insert(v.end(), c.begin(), c.end());
    // The size leaves out the eight bytes of "RIFF" and the size field itself.
    const uint32_t riff = static_cast<uint32_t>(v.size() - 8);
    for (int i = 0; i < 4; ++i) v[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
    return v;
}
// A claimed size lets the header disagree with the body, to build damaged images; UINT32_MAX means
// the true size.
std::vector<uint8_t> Chunk(const char* id, std::vector<uint8_t> body, uint32_t claimed = UINT32_MAX) {
    std::vector<uint8_t> c;
    PutId(c, id);
    Put32(c, claimed == UINT32_MAX ? static_cast<uint32_t>(body.size()) : claimed);
    c.insert(c.end(), body.begin(), body.end());
    // Chunks start at even offsets. The pad byte is not part of the size, so a reader has to skip
    // it by itself.
    if (body.size() & 1) c.push_back(0);
    return c;
}
// Format 1 (PCM), one channel, 22050 samples and 44100 bytes a second, 2 bytes per frame, 16 bits.
const std::vector<uint8_t> kPcm16Mono22k = {1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0};

TEST(WaveClip, EveryKeySoundReadsAsOneFormat) {
    WaveFormat first;
    for (int id = keymap::kFirstSoundId; id < keymap::kFirstSoundId + keymap::kSoundCount; ++id) {
        const std::vector<uint8_t> file =
            ReadFile(std::string(PROJECT_SOURCE_DIR) + "/resources/taplore/sounds/key_" + std::to_string(id) + ".wav");
        ASSERT_FALSE(file.empty()) << id;
        WaveClip clip;
        ASSERT_TRUE(ParseWaveClip(file.data(), file.size(), clip)) << id;
        EXPECT_GT(clip.sampleBytes, 1000u) << id;
        // The clip points into the file's bytes and does not own them, so the vector must outlive
        // it.
        EXPECT_LE(clip.samples + clip.sampleBytes, file.data() + file.size()) << id;
        if (id == keymap::kFirstSoundId) first = clip.format;
        EXPECT_EQ(clip.format, first) << id;
    }
    // The loop shows only that the clips agree with the first one; this pins the format itself.
    EXPECT_EQ(first, (WaveFormat{1, 1, 22050, 44100, 2, 16}));
}

TEST(WaveClip, Images) {
    struct Case {
        const char* name;
        std::vector<uint8_t> image;
        bool ok;
        std::size_t sampleBytes;
    };
    const std::vector<uint8_t> samples = {1, 2, 3, 4, 5, 6};
    std::vector<uint8_t> cut = Image({Chunk("fmt ", kPcm16Mono22k), Chunk("data", samples)});
    // The data chunk still claims six bytes while four are left.
    cut.resize(cut.size() - 2);
    std::vector<uint8_t> riffShort = Image({Chunk("fmt ", kPcm16Mono22k), Chunk("data", samples)});
    // The true size is 42, so changing the low byte is enough. Twenty bytes counted from offset 8
    // end at 28, while the format body runs from 20 to 36.
    riffShort[4] = 20;  // the RIFF size ends inside the format chunk
    const Case cases[] = {
        {"plain", Image({Chunk("fmt ", kPcm16Mono22k), Chunk("data", samples)}), true, 6},
        {"other chunks, odd sizes padded",
         Image({Chunk("LIST", {1, 2, 3}), Chunk("fmt ", kPcm16Mono22k), Chunk("fact", {9}), Chunk("data", samples)}),
         true, 6},
        {"data first", Image({Chunk("data", samples), Chunk("fmt ", kPcm16Mono22k)}), true, 6},
        {"no data", Image({Chunk("fmt ", kPcm16Mono22k)}), false, 0},
        {"no format", Image({Chunk("data", samples)}), false, 0},
        {"format too short", Image({Chunk("fmt ", {1, 0, 1, 0}), Chunk("data", samples)}), false, 0},
        {"data claims more than the image", Image({Chunk("fmt ", kPcm16Mono22k), Chunk("data", samples, 0x7FFFFFF0)}),
         false, 0},
        {"image cut short", cut, false, 0},
        {"RIFF size short", riffShort, false, 0},
        {"not RIFF", {'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, false, 0},
        {"not WAVE", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}, false, 0},
        {"too short for a header", {'R', 'I', 'F', 'F'}, false, 0},
    };
    for (const Case& c : cases) {
        WaveClip clip;
        EXPECT_EQ(ParseWaveClip(c.image.data(), c.image.size(), clip), c.ok) << c.name;
        // A refused image must leave the size at zero.
        EXPECT_EQ(clip.sampleBytes, c.sampleBytes) << c.name;
        if (c.ok) {
            // The first sample byte is 1, so the pointer is past the chunk's header.
            EXPECT_EQ(clip.samples[0], 1) << c.name;
        }
    }
    WaveClip clip;
    // A null image is refused whatever size comes with it.
    EXPECT_FALSE(ParseWaveClip(nullptr, 100, clip));
}

}  // namespace
}  // namespace keyboard_tester
