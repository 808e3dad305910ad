// Text crossing into the page: script literals that cannot break out, lengths the old engine read,
// and the address and reason a page that cannot be loaded tells, as text.
#include "platform/browser/load_failure_page.h"
#include "platform/browser/page_text.h"

#include <gtest/gtest.h>

namespace {

using zv::browser::CssLengths;
using zv::browser::ScriptLiteral;

// Each case gives the exact quoted literal ScriptLiteral must return. Quotes, backslashes and line
// ends get backslash escapes, and each '<' becomes \x3C so "</script>" cannot close a script
// element. A control byte such as bell becomes a \x escape, and non-ASCII bytes pass through
// unchanged.
TEST(PageTextTest, ScriptLiteralsEscapeWhatCouldEndThem)
{
    struct Case {
        const char* text;
        const char* literal;
    } cases[] = {
        {"plain", "\"plain\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"back\\slash", "\"back\\\\slash\""},
        {"two\nlines\r", "\"two\\nlines\\r\""},
        {"</script><script>alert(1)</script>", "\"\\x3C/script>\\x3Cscript>alert(1)\\x3C/script>\""},
        {"bell\a", "\"bell\\x07\""},
        {"\xc3\xa9t\xc3\xa9", "\"\xc3\xa9t\xc3\xa9\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScriptLiteral(c.text), c.literal) << c.text;
}

// A bare number gets px appended, negative and fractional ones too. Values with a unit,
// percentages, keywords and the empty string pass unchanged, and several values keep their order
// and spacing.
TEST(PageTextTest, LengthsWithoutUnitAreTakenAsPixels)
{
    struct Case {
        const char* written;
        const char* css;
    } cases[] = {
        {"3 3 3 3", "3px 3px 3px 3px"},
        {"15pt", "15pt"},
        {"12", "12px"},
        {"-2 1.5", "-2px 1.5px"},
        {"10% auto", "10% auto"},
        {"1em 4", "1em 4px"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CssLengths(c.written), c.css) << c.written;
}

// Round-trips text through NewBstr and Utf8Of, including the empty string and multi-byte UTF-8
// sequences. NewBstr must return non-null even for empty text.
TEST(PageTextTest, BstrsCarryUtf8BothWays)
{
    for (const char* text : {"", "chat line", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac", "\xf0\x9f\x98\x80"}) {
        BSTR made = zv::browser::NewBstr(text);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(zv::browser::Utf8Of(made), text);
        SysFreeString(made);
    }
}

TEST(PageTextTest, APageThatCannotBeLoadedTellsItsAddressAndReasonAsText)
{
    const std::string page =
        zv::browser::LoadFailurePage("http://h/a?x=<b>&y=1", "Could not connect: \"refused\" <now>");
    // Both strings appear with <, >, & and quotes as entities. The check after the next one
    // confirms that no literal <b> from the address reached the page.
    EXPECT_NE(page.find("http://h/a?x=&lt;b&gt;&amp;y=1"), std::string::npos) << page;
    EXPECT_NE(page.find("Could not connect: &quot;refused&quot; &lt;now&gt;"), std::string::npos) << page;
    EXPECT_EQ(page.find("<b>"), std::string::npos) << page;
    EXPECT_NE(page.find("connection to the internet"), std::string::npos) << "a page of the network";
    const std::string local = zv::browser::LoadFailurePage("res://program/missing.html", "not there");
    EXPECT_EQ(local.find("connection to the internet"), std::string::npos) << "a page of the program";
}

} // namespace
