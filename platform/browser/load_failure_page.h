// What a page that cannot be loaded shows in its place, as a browser tells it: that the page cannot
// be shown, its address and why.
#pragma once

#include <string>

namespace zv::browser {

// The whole HTML document; the address and the reason are shown as text.
std::string LoadFailurePage(const std::string& url, const std::string& reason);

} // namespace zv::browser
