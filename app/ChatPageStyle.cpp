/*
 * Builds a CSS sheet from a skin's menu look: the body takes its background, text colour and font,
 * and the rules for black and blue font tags map them to the text and highlight colours. Colours
 * are written as #RRGGBB hex. The face keeps only letters, digits, spaces, hyphens and
 * underscores, and falls back to plain sans-serif when nothing remains.
 */
#include "app/ChatPageStyle.h"

#include <cctype>
#include <cstdio>

namespace {

std::string CssColour(COLORREF colour)
{
    char text[8];
    // For example, RGB(10, 120, 240) gives "#0A78F0"; the 8-byte buffer holds the seven characters
    // and the terminator.
    std::snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    return text;
}

// The face as a quoted CSS family; a skin file's name cannot end the quote or the sheet.
std::string FontFamily(const char* face, std::size_t size)
{
    std::string family;
    // The loop stops at size, so a face array without a terminator is not read past its end.
    for (std::size_t i = 0; i < size && face[i] != '\0'; ++i) {
        const unsigned char c = static_cast<unsigned char>(face[i]);
        if (std::isalnum(c) || c == ' ' || c == '-' || c == '_')
            family += static_cast<char>(c);
    }
    return family.empty() ? "sans-serif" : "\"" + family + "\", sans-serif";
}

} // namespace

std::string ChatPageStyle(const SkinMenuLook& look)
{
    return "body { background-color: " + CssColour(look.background) + "; color: " + CssColour(look.text) +
           "; font-family: " + FontFamily(look.font.faceName, sizeof look.font.faceName) + "; }\n" +
           "font[color=black] { color: " + CssColour(look.text) + "; }\n" +
           "font[color=blue] { color: " + CssColour(look.highlight) + "; }\n";
}
