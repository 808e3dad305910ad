/*
 * Makes the chat input's edit box over the dialog's client area and keeps it sized with the
 * dialog. Each entered line is sent to the parent window synchronously. The box is painted with a
 * brush the dialog owns: SetColours replaces the brush, and the destructor deletes it. Until one
 * is set, WM_CTLCOLOREDIT returns 0 and the box keeps its default colours.
 */
#include "app/DlgTextCtrl.h"

#include "app/ProgramMessages.h"
#include "platform/afx/afx_geometry.h"
#include "platform/afx/message_map.h"

#include <string>

namespace {

constexpr DWORD kEditStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;

} // namespace

BEGIN_MESSAGE_MAP(CDlgTextCtrl, CDialog)
    ON_WM_SIZE()
    ON_MESSAGE(WM_CTLCOLOREDIT, OnEditColours)
END_MESSAGE_MAP()

CDlgTextCtrl::CDlgTextCtrl() : CDialog(IDD, nullptr) {}

CDlgTextCtrl::~CDlgTextCtrl()
{
    if (m_background)
        DeleteObject(m_background);
}

void CDlgTextCtrl::SetColours(COLORREF background, COLORREF text)
{
    if (m_background)
        DeleteObject(m_background);
    // A failed CreateSolidBrush leaves the pointer null, so the box goes back to its default
    // colours.
    m_background = CreateSolidBrush(background);
    m_text = text;
    if (m_edit.m_hWnd)
        m_edit.Invalidate();
}

LRESULT CDlgTextCtrl::OnEditColours(WPARAM hdc, LPARAM)
{
    if (!m_background)
        return 0;
    SetTextColor(reinterpret_cast<HDC>(hdc), m_text);
    return reinterpret_cast<LRESULT>(m_background);
}

BOOL CDlgTextCtrl::OnInitDialog()
{
    CDialog::OnInitDialog();
    CRect client;
    GetClientRect(&client);
    if (!m_edit.Create(kEditStyle, client, this, kEditId)) {
        // An input without its edit box could take nothing: it is not made at all.
        EndDialog(IDCANCEL);
        return TRUE;
    }
    return TRUE;
}

void CDlgTextCtrl::OnOK()
{
    if (HWND parent = ::GetParent(m_hWnd)) {
        const std::string text = m_edit.GetWindowText();
        ::SendMessageA(parent, OwnChatMessage, static_cast<WPARAM>(text.size()),
                       reinterpret_cast<LPARAM>(text.c_str()));
    }
    m_edit.SetWindowText("");
}

void CDlgTextCtrl::OnCancel()
{
    m_edit.SetWindowText("");
}

void CDlgTextCtrl::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    if (m_edit.m_hWnd)
        m_edit.MoveWindow(0, 0, cx, cy);
}
