// assetgen OUTPUT_DIR: writes every picture and sound of both programs under
// OUTPUT_DIR (the repository's resources/ folder, or a scratch folder to
// compare against it).
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "art.h"
#include "keyboard_layout.h"
#include "palette.h"
#include "text.h"

namespace {

using namespace assetgen;

// Indexed by the layout number that Generate hands to DrawKeyboardSheet, so the order here decides
// which sheet gets which name. A further layout needs a name here too, or its entry is null.
const char* const kSheetNames[keymap::kLayoutCount] = {"sheet_us.bmp", "sheet_uk.bmp", "sheet_kr.bmp", "sheet_jp.bmp"};

// Released image files: 140 is button "4", then L, M, R, 5, 6, 7, 8.
struct ReleasedFile { int bitmapId; int button; };
// The button field indexes kButtons in trackmere_art.cpp, where the order is L, R, M, 4 to 8: file
// 142 has button 2, so it shows M.
const ReleasedFile kReleasedFiles[8] = {{140, 3}, {141, 0}, {142, 2}, {143, 1}, {144, 4}, {145, 5}, {146, 6}, {147, 7}};
// Pressed image files 131..138: L, M, R, 4, 5, 6, 7, 8.
const int kPressedButtons[8] = {0, 2, 1, 3, 4, 5, 6, 7};

// Needs LoadFonts to have run, because the button tiles and the banner draw text. A throw partway
// leaves the files already written in place.
void Generate(const std::filesystem::path& out) {
    namespace fs = std::filesystem;
    fs::path taplore = out / "taplore", sounds = taplore / "sounds", trackmere = out / "trackmere";
    fs::create_directories(sounds);
    fs::create_directories(trackmere);

    for (int layout = 0; layout < keymap::kLayoutCount; ++layout)
        WriteFile((taplore / kSheetNames[layout]).string(), EncodeBmp16(DrawKeyboardSheet(layout)));
    // n runs from 0 to 72, giving key_137.wav to key_209.wav.
    for (int n = 0; n < 73; ++n)
        WriteFile((sounds / ("key_" + std::to_string(137 + n) + ".wav")).string(),
                  EncodeWav(SynthesiseKeySound(n), kSoundRate));
    WriteFile((taplore / "taplore.ico").string(), EncodeIconSet(DrawTaploreIcon));

    // For example, i = 1 writes button_132.bmp with button 2, the pressed M.
    for (int i = 0; i < 8; ++i)
        WriteFile((trackmere / ("button_" + std::to_string(131 + i) + ".bmp")).string(),
                  EncodeBmp24(DrawButtonTile(kPressedButtons[i], true)));
    for (const ReleasedFile& f : kReleasedFiles)
        WriteFile((trackmere / ("button_" + std::to_string(f.bitmapId) + ".bmp")).string(),
                  EncodeBmp24(DrawButtonTile(f.button, false)));
    WriteFile((trackmere / "banner.bmp").string(), EncodeBmp8(MapToPalette(DrawBanner(), Palette256())));
    WriteFile((trackmere / "trackmere.ico").string(), EncodeIconSet(DrawTrackmereIcon));
}

}  // namespace

// Exits with 2 for a wrong argument count, 1 when loading, drawing or writing throws, and 0
// otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: assetgen OUTPUT_DIR\n");
        return 2;
    }
    try {
        LoadFonts();
        Generate(argv[1]);
        ReleaseFonts();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "assetgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
