/*
 * Holds a file dialog's state on top of std::filesystem. The constructor picks the first folder
 * from the start directory and the suggested name. Every change of folder or filter goes through
 * Refresh, which rebuilds the listing and clears the error text. Accept resolves the name field
 * against the shown folder and either navigates, refuses or returns the path. Filesystem calls use
 * the error_code overloads, so failures turn into false results or error text instead of
 * exceptions.
 */
#include "platform/FileDialogModel.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Absolute, normalised, without a trailing separator (except for the root itself).
std::string Normalise(const fs::path& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    // If the path cannot be made absolute, it is kept as given.
    if (ec)
        absolute = path;
    absolute = absolute.lexically_normal();
    std::string text = absolute.string();
    // For example, "/home/a/" becomes "/home/a"; "/" stays, because a single character is never
    // stripped.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

bool IsDirectory(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

std::string CurrentDirectory() {
    std::error_code ec;
    auto cwd = fs::current_path(ec);
    // When the current directory cannot be read, the root is used.
    return ec ? std::string("/") : Normalise(cwd);
}

} // namespace

std::string JoinPath(const std::string& directory, const std::string& name) {
    // For example, ("/tmp", "a") and ("/tmp/", "a") both give "/tmp/a", and ("/tmp", "/etc") gives
    // "/etc".
    if (name.empty())
        return directory;
    if (name.front() == '/' || directory.empty())
        return name;
    if (directory.back() == '/')
        return directory + name;
    return directory + "/" + name;
}

std::string ParentDirectory(const std::string& directory) {
    const std::string normal = Normalise(directory);
    const auto slash = normal.find_last_of('/');
    // For example, "/home" gives "/"; a path with no slash at all also gives "/".
    if (slash == std::string::npos || slash == 0)
        return "/";
    return normal.substr(0, slash);
}

TFileDialogModel::TFileDialogModel(const std::string& filter, bool saving, const std::string& startDirectory,
                                   const std::string& suggestedName)
    : FFilters(ParseFileFilter(filter)), FSaving(saving) {
    std::string start = (!startDirectory.empty() && IsDirectory(startDirectory)) ? Normalise(startDirectory)
                                                                                 : CurrentDirectory();
    if (!suggestedName.empty()) {
        const fs::path suggested(suggestedName);
        const fs::path resolved = suggested.is_absolute() ? suggested : fs::path(start) / suggested;
        if (IsDirectory(resolved)) {
            start = Normalise(resolved);
        } else {
            // For example, "docs/save.dat" with an existing docs folder opens docs with the name
            // "save.dat". A bare name has no parent path and leaves start alone.
            if (suggested.has_parent_path() && IsDirectory(resolved.parent_path()))
                start = Normalise(resolved.parent_path());
            FileName = suggested.filename().string();
        }
    }
    FDirectory = start;
    Refresh();
}

void TFileDialogModel::SetFilterIndex(int32_t index) {
    // An index that is out of range or unchanged does nothing and skips the refresh.
    if (index < 0 || index >= static_cast<int32_t>(FFilters.size()) || index == FFilterIndex)
        return;
    FFilterIndex = index;
    Refresh();
}

bool TFileDialogModel::ChangeDirectory(const std::string& path) {
    const fs::path target = fs::path(path).is_absolute() ? fs::path(path) : fs::path(FDirectory) / path;
    if (!IsDirectory(target))
        return false;
    FDirectory = Normalise(target);
    Refresh();
    return true;
}

bool TFileDialogModel::GoUp() {
    const std::string parent = ParentDirectory(FDirectory);
    // The root is its own parent, so going up stops there.
    if (parent == FDirectory)
        return false;
    return ChangeDirectory(parent);
}

void TFileDialogModel::Refresh() {
    FEntries.clear();
    FErrorText.clear();
    std::vector<TDirEntry> folders;
    std::vector<TDirEntry> files;
    std::error_code ec;
    // An unreadable folder leaves the list empty and says why.
    fs::directory_iterator it(FDirectory, fs::directory_options::skip_permission_denied, ec);
    if (ec) {
        FErrorText = "フォルダを読み込めません: " + FDirectory;
        return;
    }
    const TFileFilter* filter =
        FFilterIndex < static_cast<int32_t>(FFilters.size()) ? &FFilters[FFilterIndex] : nullptr;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        // A read error partway through keeps the entries read so far.
        if (ec)
            break;
        std::string name = it->path().filename().string();
        if (name.empty() || name.front() == '.')
            continue;
        std::error_code typeError;
        // This follows symlinks, so a link to a folder lists as a folder; an entry whose type
        // cannot be read goes to the file branch.
        if (it->is_directory(typeError)) {
            folders.push_back({std::move(name), true});
        } else if (!filter || MatchesFilter(name, *filter)) {
            files.push_back({std::move(name), false});
        }
    }
    // Names compare bytewise, so uppercase sorts before lowercase.
    auto byName = [](const TDirEntry& a, const TDirEntry& b) { return a.Name < b.Name; };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    FEntries = std::move(folders);
    FEntries.insert(FEntries.end(), files.begin(), files.end());
}

TFileDialogModel::TAcceptResult TFileDialogModel::Accept(std::string& chosenPath) {
    FErrorText.clear();
    if (FileName.empty()) {
        FErrorText = "ファイル名を入力してください。";
        return TAcceptResult::Rejected;
    }
    const fs::path typed(FileName);
    const fs::path resolved = typed.is_absolute() ? typed : fs::path(FDirectory) / typed;
    // A typed folder name is entered and the field cleared, as with a double-click.
    if (IsDirectory(resolved)) {
        ChangeDirectory(resolved.string());
        FileName.clear();
        return TAcceptResult::Navigated;
    }
    std::error_code ec;
    if (!FSaving) {
        // An open dialog needs a regular file, following symlinks.
        if (!fs::is_regular_file(resolved, ec)) {
            FErrorText = "ファイルが見つかりません: " + FileName;
            return TAcceptResult::Rejected;
        }
    } else if (!IsDirectory(resolved.parent_path()) || !resolved.has_filename()) {
        FErrorText = "フォルダが見つかりません: " + resolved.parent_path().string();
        return TAcceptResult::Rejected;
    }
    // For example, "/a/b/../c.txt" becomes "/a/c.txt".
    chosenPath = resolved.lexically_normal().string();
    return TAcceptResult::Accepted;
}
