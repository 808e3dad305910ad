// The chat pages' style sheet made from a skin's menu look: colours written in the order CSS reads
// them, and a skin file's font face that cannot break out of its quotes or the sheet.
#include "app/ChatPageStyle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

SkinMenuLook LookWithFace(const char* face, std::size_t length)
{
    SkinMenuLook look{};
    std::memcpy(look.font.faceName, face, std::min(length, sizeof look.font.faceName));
    look.background = RGB(0x12, 0x34, 0x56);
    look.text = RGB(0xAB, 0xCD, 0xEF);
    look.highlight = RGB(0x01, 0x02, 0x03);
    return look;
}

// The value the rule's block gives the property; "<none>" when it gives none.
std::string Declaration(const std::string& css, const std::string& rule, const std::string& property)
{
    const std::size_t open = css.find(rule + " {");
    if (open == std::string::npos)
        return "<none>";
    const std::string block = css.substr(open + rule.size() + 2, css.find('}', open) - open - rule.size() - 2);
    const std::string name = " " + property + ": ";
    const std::size_t at = block.find(name);
    if (at == std::string::npos)
        return "<none>";
    const std::size_t start = at + name.size();
    return block.substr(start, block.find(';', start) - start);
}

TEST(ChatPageStyleTest, ColoursAreWrittenRedFirst)
{
    const std::string css = ChatPageStyle(LookWithFace("Arial", 5));
    EXPECT_EQ(Declaration(css, "body", "background-color"), "#123456");
    EXPECT_EQ(Declaration(css, "body", "color"), "#ABCDEF");
    EXPECT_EQ(Declaration(css, "font[color=black]", "color"), "#ABCDEF");
    EXPECT_EQ(Declaration(css, "font[color=blue]", "color"), "#010203");
}

TEST(ChatPageStyleTest, TheFaceStaysInsideItsQuotes)
{
    const std::string full(sizeof(SkinMenuLook{}.font.faceName), 'x');
    const struct {
        std::string face;
        std::string family;
    } cases[] = {
        {"Liberation Sans", "\"Liberation Sans\", sans-serif"},
        {"", "sans-serif"},
        {"</style><script>", "\"stylescript\", sans-serif"},
        {"A\"; } body {", "\"A  body \", sans-serif"},
        {"\\\"", "sans-serif"},
        {full, "\"" + full + "\", sans-serif"}, // no terminating zero: the field's end is the face's
    };
    for (const auto& c : cases) {
        const std::string css = ChatPageStyle(LookWithFace(c.face.c_str(), c.face.size()));
        EXPECT_EQ(Declaration(css, "body", "font-family"), c.family) << c.face;
        EXPECT_EQ(css.find('<'), std::string::npos) << c.face;
    }
}

} // namespace
