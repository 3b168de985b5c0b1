#pragma once

#include <string>
#include <vector>

// One entry of a file dialog's filter: what the player reads and the name patterns it lets through.
struct TFileFilter {
    std::string Description;
    std::vector<std::string> Patterns;
};

// Splits a filter string "desc|pattern|desc|pattern..." into its entries, as in
// "しずくリプレイデータ(*.rrp)|*.rrp|すべてのファイル(*.*)|*.*". One entry may list several
// patterns separated by ';' ("*.bmp;*.png"). A trailing description without a pattern is dropped;
// an empty pattern field means every file.
std::vector<TFileFilter> ParseFileFilter(const std::string& filter);

// Wildcard match of a file name: '*' any run of characters, '?' exactly one character (a whole
// UTF-8 sequence, so Japanese names match as the player expects); letters compare without case,
// as the file dialogs of the game's original platform did. "*" and "*.*" match every name,
// including names without a dot.
bool MatchesPattern(const std::string& name, const std::string& pattern);

// True when the name matches any pattern of the entry.
bool MatchesFilter(const std::string& name, const TFileFilter& filter);
