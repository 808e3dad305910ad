/*
 * Maps a sign-up button to the resource string of its page and shows that page in a modal browser
 * dialog; unknown buttons map to 0 and open nothing.
 */
#include "app/HostSignup.h"

#include "app/DlgBrowser.h"
#include "app/HostClient.h"
#include "app/servers/ServerUrl.h"

#include <string>

UINT HostSignupPageString(int buttonId)
{
    switch (buttonId) {
    case kSignupAdultButton:
        return 162;
    case kSignupStandardButton:
        return 161;
    case kSignupStudioButton:
        return 163;
    default:
        return 0;
    }
}

bool OpenHostSignupPage(int buttonId)
{
    const UINT page = HostSignupPageString(buttonId);
    std::string url;
    if (page == 0 || !LoadServerUrl(page, url))
        return false;
    // Sign-up pages are opened without the user's id: nobody is logged in yet.
    CDlgHostRegister dialog(url.c_str(), nullptr, 1);
    // True only when the dialog ends with the result 1.
    return dialog.DoModal() == 1;
}
