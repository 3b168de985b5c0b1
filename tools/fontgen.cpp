// fontgen: makes one of the game's bitmap fonts (an FNT2 block) from a TrueType/OpenType face.
//
//   fontgen FACE PIXEL-SIZE FIRST LAST OUT [--bold] [--cell WxH]
//
// FACE is the font file, PIXEL-SIZE the em size in pixels, FIRST and LAST the first and last
// character code the font covers (decimal or 0x hex, 0..255; only 0x20..0x7E have glyphs,
// other codes in the range get empty ones). --bold thickens the outlines; --cell fixes the
// size of every glyph cell instead of fitting it to the face. The block holds every glyph's
// advance width and the cell height, then the glyphs as white patterns whose alpha is the
// anti-aliased coverage. vtdtool pack makes the same block from a manifest font line that
// names a face, so the archive build needs no separate fontgen step.
//
// On failure the reason goes to stderr and the exit status is 1.

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tools/FontMaker.h"
#include "tools/Manifest.h"

namespace {

int Usage() {
    std::cerr << "usage: fontgen FACE PIXEL-SIZE FIRST LAST OUT [--bold] [--cell WxH]\n";
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // The numbers and options read exactly like the fields of a manifest font line.
    std::vector<std::string> positional;
    std::vector<std::string> options;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--bold") {
            options.push_back("bold");
        } else if (args[i] == "--cell" && i + 1 < args.size()) {
            options.push_back("cell=" + args[++i]);
        } else if (args[i].rfind("--", 0) == 0) {
            return Usage();
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 5) {
        return Usage();
    }
    std::vector<std::string> fields = {positional[1], positional[2], positional[3]};
    fields.insert(fields.end(), options.begin(), options.end());
    TFontOptions fontOptions;
    std::string problem;
    if (!ParseFontOptions(fields, fontOptions, problem)) {
        std::cerr << "fontgen: " << problem << "\n";
        return 1;
    }
    TFontMaker maker;
    std::vector<uint8_t> block;
    if (!maker.Make(positional[0], fontOptions, block)) {
        std::cerr << "fontgen: " << maker.Error << "\n";
        return 1;
    }
    std::ofstream out(positional[4], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
    out.close();
    if (!out) {
        std::cerr << "fontgen: " << positional[4] << ": cannot be written\n";
        return 1;
    }
    return 0;
}
