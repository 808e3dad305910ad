// The program's help as a user opens it: a copy installed with what the build puts beside the
// program, on the X screen, with a stand-in `xdg-open` first on PATH that records what it was
// asked to open. The "?" button and Help > "Local help..." both open the help's first page beside
// the program, and every link between the help's pages leads to a page and an anchor that exist.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/tests/program_screen_fixture.h" // Xlib last: its macros would spoil our headers

namespace zv::app::testing {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const fs::path& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Every value of the attribute in the page ("href", "id"), written name="value" after a space.
std::vector<std::string> AttributeValues(const std::string& page, const std::string& attribute)
{
    const std::string lower = Lower(page);
    std::vector<std::string> values;
    for (std::size_t at = lower.find(attribute + "=\""); at != std::string::npos;
         at = lower.find(attribute + "=\"", at + 1)) {
        if (at == 0 || !std::isspace(static_cast<unsigned char>(lower[at - 1])))
            continue;
        const std::size_t start = at + attribute.size() + 2;
        values.push_back(page.substr(start, page.find('"', start) - start));
    }
    return values;
}

// Whether the page runs script: a script element or an event attribute (on...=).
bool RunsScript(const std::string& page)
{
    const std::string lower = Lower(page);
    if (lower.find("<script") != std::string::npos || lower.find("javascript:") != std::string::npos)
        return true;
    for (std::size_t at = lower.find(" on"); at != std::string::npos; at = lower.find(" on", at + 1)) {
        std::size_t end = at + 3;
        while (end < lower.size() && std::isalpha(static_cast<unsigned char>(lower[end])))
            ++end;
        if (end > at + 3 && end < lower.size() && lower[end] == '=')
            return true;
    }
    return false;
}

// Follows the links of the help from its first page: returns the pages reached (file names) and
// adds a failure for every link to a file or anchor that is not there and every script.
std::set<std::string> CheckLinksFrom(const fs::path& first)
{
    const fs::path folder = first.parent_path();
    std::map<std::string, std::set<std::string>> anchors; // page -> its ids
    std::set<std::string> reached{first.filename().string()};
    std::vector<std::string> toRead{first.filename().string()};
    std::vector<std::pair<std::string, std::string>> links; // from page, href
    while (!toRead.empty()) {
        const std::string name = toRead.back();
        toRead.pop_back();
        const std::string page = ReadFile(folder / name);
        EXPECT_FALSE(page.empty()) << name << " is empty or unreadable";
        EXPECT_FALSE(RunsScript(page)) << name << " runs script";
        for (const std::string& id : AttributeValues(page, "id"))
            EXPECT_TRUE(anchors[name].insert(id).second) << name << " has the id \"" << id << "\" twice";
        for (const std::string& href : AttributeValues(page, "href")) {
            links.emplace_back(name, href);
            const std::string file = href.substr(0, href.find('#'));
            if (file.empty() || file.find(':') != std::string::npos)
                continue;
            EXPECT_TRUE(fs::is_regular_file(folder / file)) << name << " links to \"" << href << "\", which is missing";
            if (file.ends_with(".html") && fs::is_regular_file(folder / file) && reached.insert(file).second)
                toRead.push_back(file);
        }
    }
    for (const auto& [from, href] : links) {
        const std::size_t hash = href.find('#');
        if (hash == std::string::npos)
            continue;
        const std::string file = hash == 0 ? from : href.substr(0, hash);
        EXPECT_TRUE(anchors[file].contains(href.substr(hash + 1)))
            << from << " links to \"" << href << "\", whose anchor is not in " << file;
    }
    return reached;
}

class HelpGuiTest : public ProgramOnScreenTest {
protected:
    void SetUp() override
    {
        ProgramOnScreenTest::SetUp();
        if (!Ready())
            return;
        // The stand-in opener, found before the desktop's own on PATH.
        m_bin = fs::temp_directory_path() / ("zv-help-test-" + std::to_string(::getpid()));
        fs::create_directories(m_bin);
        m_log = m_bin / "opened";
        std::ofstream(m_bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << m_log.string() << "'\n";
        fs::permissions(m_bin / "xdg-open", fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        m_path = path ? path : "";
        setenv("PATH", (m_bin.string() + ":" + m_path).c_str(), 1);
        unsetenv("ZV_SHELL_OPEN");

        ProgramCopy& program = NewCopy();
        m_folder = program.Machine().Folder();
        ASSERT_TRUE(program.Start({}));
        ASSERT_TRUE(WaitForMainWindow()) << "the main window never showed on the X screen";
        // The pointer rests on the window's version line, away from everything the tests click.
        ASSERT_TRUE(XdoTool(PointerTo(POINT{main.left + 20, main.top + 620})));
    }

    void TearDown() override
    {
        ProgramOnScreenTest::TearDown();
        if (!m_bin.empty()) {
            setenv("PATH", m_path.c_str(), 1);
            std::error_code ignored;
            fs::remove_all(m_bin, ignored);
        }
    }

    // What the opener was asked to open after `act`, the lines before it left aside.
    std::string OpenedAfter(const std::function<void()>& act)
    {
        const std::size_t before = Lines(m_log).size();
        act();
        std::string opened = "<nothing opened>";
        Eventually(
            [&] {
                const std::vector<std::string> lines = Lines(m_log);
                if (lines.size() <= before)
                    return false;
                opened = lines.back();
                return true;
            },
            std::chrono::seconds(20));
        return opened;
    }

    std::string m_folder;

private:
    fs::path m_bin;
    fs::path m_log;
    std::string m_path;
};

TEST(HelpBuildTest, TheBuildPutsTheHelpBesideTheProgram)
{
    const fs::path help = fs::path(ZELVANTE_PATH).parent_path() / "zelvante";
    ASSERT_TRUE(fs::is_regular_file(help / "index.html")) << help << " has no first page";
    // The pages are those of the sources, as they stand.
    std::size_t pages = 0;
    for (const fs::directory_entry& source : fs::directory_iterator(ZV_HELP_SOURCES)) {
        ++pages;
        EXPECT_TRUE(ReadFile(help / source.path().filename()) == ReadFile(source.path()))
            << source.path().filename() << " beside the program is not the page of the sources";
    }
    EXPECT_GT(pages, 1u);
}

TEST_F(HelpGuiTest, TheHelpButtonAndTheMenuOpenTheHelpBesideTheProgram)
{
    const std::string first = m_folder + "/zelvante/index.html";
    const std::string byButton = OpenedAfter([&] { ASSERT_TRUE(XdoTool(ClickAt(OnScreen("Button Help")))); });
    EXPECT_EQ(byButton, first);

    // Help's first item, "Local help...", in the pop-up that hangs from the menu button.
    const std::map<Window, RECT> before = ViewableWindows(*screen);
    const std::string byMenu = OpenedAfter([&] {
        ASSERT_TRUE(XdoTool(ClickAt(OnScreen("Menu Help"))));
        std::vector<RECT> shown;
        ASSERT_TRUE(Eventually([&] { return (shown = NewWindows(*screen, before)).size() == 1; },
                               std::chrono::seconds(10)))
            << "no menu appeared after the click on Help";
        ASSERT_TRUE(XdoTool(ClickAt(POINT{shown[0].left + 30, shown[0].top + 13})));
    });
    EXPECT_EQ(byMenu, first);

    // The page opened is the help's, and its links hold together.
    ASSERT_TRUE(fs::is_regular_file(byButton)) << byButton;
    const std::set<std::string> reached = CheckLinksFrom(byButton);
    std::set<std::string> pages;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(byButton).parent_path())) {
        if (entry.path().extension() == ".html")
            pages.insert(entry.path().filename().string());
    }
    EXPECT_EQ(reached, pages) << "pages no link leads to, or links to pages not there";
    for (const char* topic : {"start.html", "controls.html", "playlist.html", "camera.html", "online.html", "shotbox.html"})
        EXPECT_TRUE(reached.contains(topic)) << topic << " is not reached from the first page";
}

} // namespace
} // namespace zv::app::testing
