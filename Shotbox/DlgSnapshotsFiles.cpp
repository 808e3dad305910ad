// The snapshot dialog's file commands: saving unsaved snapshots into a folder (button, close
// prompt), deleting with the Delete key, showing a folder's pictures, and listing the unsaved
// snapshots other programs left in the snapshot folder.
#include "Shotbox/DlgSnapshots.h"

#include "Shotbox/ShotboxApp.h"
#include "Shotbox/UserMessages.h"
#include "capture/SnapshotFiles.h"
#include "platform/user/folder_browser.h"
#include "platform/user/virtual_keys.h"
#include "platform/win32/files.h"
#include "platform/win32/find_files.h"
#include "platform/win32/handle_table.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <tuple>

namespace {

// Title shown above the tree in the folder browser.
constexpr const char* kFolderTitle = "Select a folder containing images in JPG format";

// On start it preselects the folder passed through the data pointer, unless that folder is empty;
// on each selection change it sends the chosen path as status text.
int CALLBACK BrowseCallbackProc(HWND hwnd, UINT message, LPARAM lParam, LPARAM data)
{
    if (message == BFFM_INITIALIZED) {
        const auto* folder = reinterpret_cast<const std::string*>(data);
        if (folder && !folder->empty())
            SendMessageA(hwnd, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(folder->c_str()));
    } else if (message == BFFM_SELCHANGED) {
        char path[MAX_PATH] = {};
        if (SHGetPathFromIDListA(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam), path))
            SendMessageA(hwnd, BFFM_SETSTATUSTEXTA, 0, reinterpret_cast<LPARAM>(path));
    }
    return 0;
}

// One gives "file was", any other count, zero included, gives "files were".
const char* FilesWord(int count)
{
    return count == 1 ? "file was" : "files were";
}

} // namespace

// folder is both the start and the result; it changes only when the user picks a folder that has a
// file-system path, otherwise FALSE is returned and it is left as it was.
BOOL CDlgSnapshots::BrowseForFolder(std::string& folder, std::string& displayName)
{
    char name[MAX_PATH] = {};
    const std::string start = folder;
    BROWSEINFOA info{};
    info.hwndOwner = m_hWnd;
    info.pszDisplayName = name;
    info.lpszTitle = kFolderTitle;
    info.ulFlags = BIF_NEWDIALOGSTYLE | BIF_EDITBOX | BIF_VALIDATE;
    info.lpfn = &BrowseCallbackProc;
    info.lParam = reinterpret_cast<LPARAM>(&start);
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderA(&info);
    if (!chosen)
        return FALSE;
    char path[MAX_PATH] = {};
    const BOOL got = SHGetPathFromIDListA(chosen, path);
    ILFree(chosen);
    if (!got)
        return FALSE;
    folder = path;
    displayName = name;
    return TRUE;
}

// Only unsaved items are copied. Each target name comes from the current UTC time, made unique
// against the targets this batch already wrote. On an existing file, No skips the picture and
// Cancel stops the whole batch with the counts so far. A successful copy deletes the source and
// reloads the item from the target, so it is no longer unsaved; a failed copy keeps its source and
// records it.
CDlgSnapshots::SaveResult CDlgSnapshots::SaveImages(const std::vector<int>& indices, const std::string& folder,
                                                   bool selectSaved)
{
    SaveResult result;
    std::set<std::string> written; // this batch's targets: never overwritten by the batch itself
    for (const int index : indices) {
        CImgBrowserItem* item = m_browser.GetItem(index);
        if (!item || !IsTemporary(index))
            continue;
        SYSTEMTIME now{};
        GetSystemTime(&now);
        const std::string target = FreePath(folder, SnapshotFileName("", now), written, false);
        if (GetFileAttributesA(target.c_str()) != INVALID_FILE_ATTRIBUTES) {
            const int answer = ShowUserMessage(116, MB_YESNOCANCEL | MB_ICONQUESTION, target.c_str());
            if (answer == IDNO)
                continue;
            if (answer != IDYES) {
                result.cancelled = true;
                return result;
            }
        }
        // Clears attributes such as read-only so that the overwrite can succeed.
        SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
        const std::string source = item->GetPath();
        if (!CopyFileA(source.c_str(), target.c_str(), FALSE)) {
            ShowUserMessage(117, MB_OK | MB_ICONERROR, target.c_str());
            result.failed.push_back(source);
            continue;
        }
        ++result.saved;
        written.insert(target);
        DeleteFileA(source.c_str());
        item->Reload(target.c_str());
        m_browser.InvalidateRect(nullptr, FALSE);
        if (selectSaved)
            m_browser.SelectItem(index, TRUE);
    }
    return result;
}

void CDlgSnapshots::ReportSaved(int count, const std::string& folder)
{
    ShowUserMessage(121, MB_OK | MB_ICONINFORMATION, count, FilesWord(count), folder.c_str());
}

// Nothing selected and nothing unsaved among the selection each get their own message before any
// folder is asked for.
void CDlgSnapshots::OnSaveToDisk()
{
    if (m_browser.GetSelectedCount() == 0) {
        ShowUserMessage(114, MB_OK | MB_ICONINFORMATION);
        return;
    }
    const std::vector<int> temporary = TemporaryItems(true);
    if (temporary.empty()) {
        ShowUserMessage(115, MB_OK | MB_ICONINFORMATION);
        return;
    }
    std::string displayName;
    if (!BrowseForFolder(m_strFolder, displayName))
        return;
    const SaveResult result = SaveImages(temporary, m_strFolder, true);
    // A cancel stays silent unless several pictures were being saved and some were already copied;
    // then those are reported.
    if (result.cancelled && !(temporary.size() > 1 && result.saved > 0))
        return;
    ReportSaved(result.saved, m_strFolder);
    // Saved items are no longer unsaved, so the buttons are set up again.
    OnSelectionChanged();
}

// TRUE lets the dialog close. No deletes every unsaved file and closes; Cancel, or giving up the
// folder choice, keeps it open.
BOOL CDlgSnapshots::PromptSaveTempImages()
{
    const std::vector<int> temporary = TemporaryItems(false);
    if (temporary.empty())
        return TRUE;
    const int answer = ShowUserMessage(118, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDNO) {
        for (const int index : temporary)
            DeleteFileA(m_browser.GetItem(index)->GetPath().c_str());
        return TRUE;
    }
    if (answer != IDYES)
        return FALSE;
    std::string displayName;
    if (!BrowseForFolder(m_strFolder, displayName))
        return FALSE;
    const SaveResult result = SaveImages(temporary, m_strFolder, false);
    if (result.cancelled) {
        // A cancelled batch is reported only when part of several pictures were saved, and the
        // dialog stays open.
        if (temporary.size() > 1 && result.saved > 0)
            ReportSaved(result.saved, m_strFolder);
        return FALSE;
    }
    ReportSaved(result.saved, m_strFolder);
    if (!result.failed.empty()) {
        // Nothing is lost: the dialog stays with the pictures that are still unsaved.
        std::string list;
        for (const std::string& path : result.failed)
            list += "\r\n" + path;
        ShowUserMessage(123, MB_OK | MB_ICONWARNING, list.c_str());
        return FALSE;
    }
    return TRUE;
}

void CDlgSnapshots::DeleteSelectedImages()
{
    const int count = m_browser.GetSelectedCount();
    if (count == 0)
        return;
    if (ShowUserMessage(122, MB_YESNO | MB_ICONQUESTION, count, count == 1 ? "image" : "images") != IDYES)
        return;
    // Each pass takes the first selected item and either removes or deselects it, so the next pass
    // finds the next one: with three selected and the middle file locked, passes remove the first,
    // deselect the middle, then remove the last.
    for (int pass = 0; pass < count; ++pass) {
        int index = -1;
        if (m_browser.GetSelectedItems(1, &index) != 1)
            break;
        // Saved pictures only leave the list; their files stay on disk.
        if (IsTemporary(index) && !DeleteFileA(m_browser.GetItem(index)->GetPath().c_str())) {
            // Kept, so nothing vanishes from the list that is still on the disk.
            ShowUserMessage(124, MB_OK | MB_ICONERROR, m_browser.GetItem(index)->GetPath().c_str());
            m_browser.SelectItem(index, FALSE);
            continue;
        }
        m_browser.RemoveItem(index);
    }
    OnSelectionChanged();
}

BOOL CDlgSnapshots::PreTranslateMessage(MSG* msg)
{
    // Delete in the browser deletes the selection; FALSE still lets the key message be dispatched.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_DELETE && msg->hwnd == m_browser.GetSafeHwnd()) {
        DeleteSelectedImages();
        return FALSE;
    }
    return CDialog::PreTranslateMessage(msg);
}

void CDlgSnapshots::OnOpenFolder()
{
    std::string displayName;
    if (!BrowseForFolder(m_strFolder, displayName))
        return;
    // Shows every .jpg of the chosen folder and stores the folder at once, not only on close.
    m_browser.LoadFolder(m_strFolder.c_str(), "*.jpg");
    if (CShotboxApp* app = ShotboxApp())
        app->WriteProfileString("Options", "LastDir", m_strFolder.c_str());
    m_browser.SetFocus();
}

void CDlgSnapshots::ListUnlistedSnapshots()
{
    struct Found {
        std::uint64_t written;
        std::string path;
    };
    std::vector<Found> unlisted;
    WIN32_FIND_DATAA found;
    // No matching file, or a missing folder, lists nothing.
    const HANDLE search = FindFirstFileA(JoinPath(m_strSnapshotFolder, "*.jpg").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        std::string path = JoinPath(m_strSnapshotFolder, found.cFileName);
        bool listed = false;
        for (int i = 0; i < m_browser.GetItemCount() && !listed; ++i)
            listed = strcasecmp(m_browser.GetItem(i)->GetPath().c_str(), path.c_str()) == 0;
        if (!listed) {
            const FILETIME& time = found.ftLastWriteTime;
            // The two halves of the write time are joined into one 64-bit number so that times
            // compare correctly.
            unlisted.push_back({(std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime, std::move(path)});
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    // Oldest write time first; files with the same time are ordered by path.
    std::sort(unlisted.begin(), unlisted.end(),
              [](const Found& a, const Found& b) { return std::tie(a.written, a.path) < std::tie(b.written, b.path); });
    for (const Found& file : unlisted)
        ListSnapshot(file.path);
}
