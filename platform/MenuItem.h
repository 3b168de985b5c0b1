#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A keyboard shortcut such as "Ctrl+Q": modifiers and the key's name.
struct TShortCut {
    bool Ctrl = false;
    bool Shift = false;
    bool Alt = false;
    std::string Key;
};

// Reads "Ctrl+Q", "Shift+Ctrl+F1", "Alt+X" (modifier names without case). False for an empty or
// malformed text.
bool ParseShortCut(const std::string& text, TShortCut& shortCut);
// Same modifiers and the same key name (compared without case).
bool SameShortCut(const TShortCut& a, const TShortCut& b);

// The caption as shown: the '&' that marks the access key is dropped ("終了(&X)" → "終了(X)")
// and "&&" stands for a literal '&'.
std::string MenuCaptionText(const std::string& caption);

// One entry of the main window's menu; the root item (the bar itself) has no caption and holds the
// top-level menus. The shell builds the tree once and changes Enabled, Visible and Checked as the
// game goes on; the window reads it every time it draws the menu bar.
class TMenuItem {
public:
    explicit TMenuItem(std::string caption = {});

    // '&' marks the access key; "-" makes a separator.
    std::string Caption;
    // e.g. "Ctrl+Q"; shown beside the caption and handled by the window while the menu bar is shown.
    std::string ShortCut;
    bool Enabled = true;
    // Hidden items are not shown and their shortcuts do nothing.
    bool Visible = true;
    bool Checked = false;
    // Runs on the user-interface thread after the frame in which the item was chosen, never inside
    // another modal window's loop.
    std::function<void()> OnClick;

    // Appends a child and returns it (owned by this item).
    TMenuItem* Add(std::string caption, std::function<void()> onClick = {}, std::string shortCut = {});
    const std::vector<std::unique_ptr<TMenuItem>>& Items() const { return FItems; }
    bool IsSeparator() const { return Caption == "-"; }

    // The item under this one (depth first) whose shortcut is `shortCut` and that can be chosen:
    // it and every item above it visible and enabled. None if there is no such item.
    TMenuItem* FindShortCut(const TShortCut& shortCut);

private:
    std::vector<std::unique_ptr<TMenuItem>> FItems;
};
