/*
 * Builds the playlist pop-up's only child: an owner-data report list with no column header that
 * fills the client area. The list follows the window's size and uses the stored background and
 * text colours. Colours set before the list exists are stored and then applied in OnInitDialog;
 * colours set later are applied and redrawn at once.
 */
#include "app/DlgPlaylist.h"

#include "platform/afx/afx_geometry.h"
#include "platform/afx/message_map.h"
#include "platform/user/system_metrics.h"

namespace {

constexpr DWORD kListStyle =
    WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_OWNERDATA | LVS_SHOWSELALWAYS;

} // namespace

BEGIN_MESSAGE_MAP(CDlgPlaylist, CDialog)
    ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL CDlgPlaylist::Create(CWnd* parent) { return CDialog::Create(IDD, parent); }

BOOL CDlgPlaylist::OnInitDialog()
{
    CDialog::OnInitDialog();
    CRect client;
    GetClientRect(&client);
    // When the list cannot be made, the dialog ends with IDCANCEL.
    if (!m_playList.Create(kListStyle, client, this, kListId)) {
        // A window without its list could show nothing: it is not made at all.
        EndDialog(IDCANCEL);
        return TRUE;
    }
    m_playList.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_UNDERLINEHOT);
    ApplyColours();
    m_playList.InsertColumn(0, "Name");
    // The single column is the client width minus one vertical scroll bar, so no horizontal bar
    // appears once the list scrolls.
    m_playList.SetColumnWidth(0, client.Width() - GetSystemMetrics(SM_CXVSCROLL));
    m_playList.ShowList(m_playList.m_nMode);
    return TRUE;
}

void CDlgPlaylist::SetColours(COLORREF background, COLORREF text)
{
    m_background = background;
    m_text = text;
    if (m_playList.m_hWnd) {
        ApplyColours();
        m_playList.Invalidate();
    }
}

void CDlgPlaylist::ApplyColours()
{
    m_playList.SetBkColor(m_background);
    m_playList.SetTextBkColor(m_background);
    m_playList.SetTextColor(m_text);
}

void CDlgPlaylist::OnOK() {}

void CDlgPlaylist::OnCancel() {}

void CDlgPlaylist::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    if (m_playList.m_hWnd)
        m_playList.MoveWindow(0, 0, cx, cy);
}
