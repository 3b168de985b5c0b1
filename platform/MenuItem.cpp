/*
 * Parses and compares shortcut texts, turns captions into the text shown, and builds and searches
 * the menu tree. Each item owns its children, and FindShortCut walks them depth first, comparing
 * each child's parsed shortcut with the one asked for.
 */
#include "platform/MenuItem.h"

#include <cctype>

namespace {

// Takes a copy and lowers it byte by byte; the cast to unsigned char keeps bytes above 127 valid
// for std::tolower.
std::string Lower(std::string s) {
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

// Each pass takes one "name+" prefix as a modifier; for "Shift+Ctrl+F1", Shift ends at 5, Ctrl at
// 10, and "F1" is left as the key. "Ctrl++" gives key "+", but "Ctrl++X" and "+Q" fail.
bool ParseShortCut(const std::string& text, TShortCut& shortCut) {
    TShortCut result;
    std::string::size_type start = 0;
    while (true) {
        if (start >= text.size())
            return false; // "Ctrl+" names no key
        const auto plus = text.find('+', start);
        // No further '+', or the key is '+' itself ("Ctrl++").
        if (plus == std::string::npos || plus == start) {
            result.Key = text.substr(start);
            if (plus == start && result.Key != "+")
                return false;
            break;
        }
        const std::string modifier = Lower(text.substr(start, plus - start));
        if (modifier == "ctrl" || modifier == "control")
            result.Ctrl = true;
        else if (modifier == "shift")
            result.Shift = true;
        else if (modifier == "alt")
            result.Alt = true;
        else
            return false;
        start = plus + 1;
    }
    // shortCut is written only on success, so a failed parse leaves it unchanged.
    shortCut = result;
    return true;
}

bool SameShortCut(const TShortCut& a, const TShortCut& b) {
    return a.Ctrl == b.Ctrl && a.Shift == b.Shift && a.Alt == b.Alt && Lower(a.Key) == Lower(b.Key);
}

// A lone '&' is dropped even at the end, and "A&&B" becomes "A&B".
std::string MenuCaptionText(const std::string& caption) {
    std::string text;
    text.reserve(caption.size());
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                text.push_back('&');
                ++i;
            }
            continue;
        }
        text.push_back(caption[i]);
    }
    return text;
}

TMenuItem::TMenuItem(std::string caption) : Caption(std::move(caption)) {}

TMenuItem* TMenuItem::Add(std::string caption, std::function<void()> onClick, std::string shortCut) {
    auto item = std::make_unique<TMenuItem>(std::move(caption));
    item->OnClick = std::move(onClick);
    item->ShortCut = std::move(shortCut);
    FItems.push_back(std::move(item));
    return FItems.back().get();
}

// A hidden, disabled or separator item is skipped with its whole subtree, so a match never lies
// under an item that cannot be chosen. An item whose shortcut does not parse still has its
// children searched.
TMenuItem* TMenuItem::FindShortCut(const TShortCut& shortCut) {
    for (const auto& item : FItems) {
        if (!item->Visible || !item->Enabled || item->IsSeparator())
            continue;
        TShortCut own;
        if (!item->ShortCut.empty() && ParseShortCut(item->ShortCut, own) && SameShortCut(own, shortCut))
            return item.get();
        if (TMenuItem* found = item->FindShortCut(shortCut))
            return found;
    }
    return nullptr;
}
