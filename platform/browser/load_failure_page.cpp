#include "platform/browser/load_failure_page.h"

#include <glib.h>

namespace zv::browser {
namespace {

std::string Escaped(const std::string& text)
{
    // GLib turns <, >, & and quotes into entities, so neither the address nor the reason can add
    // markup. The GLib string is copied into the result, then freed.
    gchar* escaped = g_markup_escape_text(text.c_str(), static_cast<gssize>(text.size()));
    std::string result = escaped ? escaped : "";
    g_free(escaped);
    return result;
}

} // namespace

std::string LoadFailurePage(const std::string& url, const std::string& reason)
{
    // Only a page from the network may come once the connection is back.
    const bool fromNetwork = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    return "<html><head><meta charset=\"utf-8\"><title>This page cannot be shown</title><style>"
           "body{margin:24px;font-family:sans-serif;font-size:14px;color:#202124;background:#ffffff}"
           "h1{font-size:20px;font-weight:normal;margin:0 0 16px}"
           "p{margin:0 0 10px}.address{color:#5f6368;word-break:break-all}"
           "</style></head><body><h1>This page cannot be shown</h1><p class=\"address\">" +
           Escaped(url) + "</p><p>" + Escaped(reason) + "</p>" +
           (fromNetwork ? "<p>Check the connection to the internet, then open the page again.</p>" : "") +
           "</body></html>";
}

} // namespace zv::browser
