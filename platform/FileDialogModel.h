#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/FileFilter.h"

// One line of a file dialog's list.
struct TDirEntry {
    std::string Name;
    bool IsDirectory = false;
};

// Everything a file open or save dialog knows and decides, apart from drawing it: the folder it
// shows, the filter entries and which one is chosen, the folder's listing (folders first, then the
// files the filter lets through, each group sorted by name, hidden dot-files left out), the file
// name field, and what OK does with the name typed or picked.
class TFileDialogModel {
public:
    enum class TAcceptResult {
        Accepted,  // chosenPath holds the file
        Navigated, // the name was a folder: the dialog now shows it
        Rejected   // nothing chosen; ErrorText() says why
    };

    // suggestedName may be a bare name, or a path whose folder exists: the dialog then opens in
    // that folder. Otherwise it opens in startDirectory (or the current directory if that is empty
    // or gone).
    TFileDialogModel(const std::string& filter, bool saving, const std::string& startDirectory,
                     const std::string& suggestedName);

    const std::string& Directory() const { return FDirectory; }
    const std::vector<TFileFilter>& Filters() const { return FFilters; }
    int32_t FilterIndex() const { return FFilterIndex; }
    void SetFilterIndex(int32_t index);
    const std::vector<TDirEntry>& Entries() const { return FEntries; }
    // Why the folder could not be listed, or why the last Accept was refused; empty otherwise.
    const std::string& ErrorText() const { return FErrorText; }
    bool Saving() const { return FSaving; }

    // Shows another folder (absolute, or relative to the one shown). False if it is not a folder.
    bool ChangeDirectory(const std::string& path);
    bool GoUp();
    void Refresh();

    // OK: resolves FileName against the folder shown. A folder is entered; an open dialog accepts
    // only an existing file, a save dialog any name in an existing folder.
    TAcceptResult Accept(std::string& chosenPath);

    // The name field, as typed or picked from the list.
    std::string FileName;

private:
    std::vector<TFileFilter> FFilters;
    int32_t FFilterIndex = 0;
    bool FSaving;
    std::string FDirectory;
    std::vector<TDirEntry> FEntries;
    std::string FErrorText;
};

// directory + name with one separator between them; an absolute name stands alone.
std::string JoinPath(const std::string& directory, const std::string& name);
// The folder above; the root stays the root.
std::string ParentDirectory(const std::string& directory);
