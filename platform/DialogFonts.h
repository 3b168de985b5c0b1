#pragma once

// Platform-internal: the texts and fonts of the best-time dialog and the about box. Their labels
// are drawn at 12, 16 and 18 pixels in the proportional Japanese face; the overlay's font atlas
// gets those sizes with just the glyphs these texts need, which keeps the atlas small.

#include <string>

struct ImFont;
struct ImFontAtlas;

// The best-time dialog.
constexpr const char* NetRankCaption = "確認";
constexpr const char* NetRankHeadline = "ベストタイムが更新されました。";
constexpr const char* NetRankQuestion = "インターネットランキングに登録しますか？";
constexpr const char* NetRankCurrentLabel = "現在のタイム";
constexpr const char* NetRankBestLabel = "今までのベストタイム";
constexpr const char* NetRankYes = "はい";
constexpr const char* NetRankNo = "いいえ";
// The about box.
constexpr const char* AboutCaption = "バージョン情報";
constexpr const char* AboutVersion = "Version 1.00";

// Adds the dialog sizes to `atlas` (before it is built), from the proportional face "IPAPGothic"
// when fontconfig has it, otherwise from `fallbackFile` (the UI font); adds nothing when neither
// exists. The atlas's first font stays the default one.
void AddDialogFonts(ImFontAtlas& atlas, const std::string& fallbackFile);

// The dialog font of `pixels` from the current ImGui context; the default font when that size
// was not added (the caller then draws it scaled to the size it wants).
ImFont* DialogFont(float pixels);
