/*
 * Formats a printf-style message into a string of the exact measured length and shows it in an
 * untitled message box with an OK button.
 */
#include "capture/GraphMessage.h"

#include "platform/user/message_box.h"

#include <cstdarg>
#include <cstdio>
#include <string>

void ShowGraphMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list measure;
    // vsnprintf consumes a va_list, so the measuring pass uses a copy and args stays fresh for the
    // real write. A negative or zero length shows an empty box; size + 1 covers the terminator
    // std::string keeps past its end.
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    MessageBoxA(nullptr, text.c_str(), nullptr, MB_OK);
}
