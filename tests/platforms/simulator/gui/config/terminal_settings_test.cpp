/*
 * Checks how the simulator's settings file is loaded, repaired and saved. TerminalSettings reads
 * the XML when constructed, hands out elements of its document, and writes the document back when
 * destroyed, after asking the registered windows to store their state. That is why the tests keep
 * it in an inner block and look at the file only after the block has closed. A missing or damaged
 * file is replaced by a default one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platforms/simulator/gui/terminal_settings.h"
#include "platforms/simulator/gui/widget_settings.h"
#include "tests/platforms/simulator/gui/config/trace_lines.h"
#include "tests/platforms/simulator/gui/temp_dir_fixture.h"

namespace {

// Gives the whole file as text. A file that can't be opened gives an empty string, just like an
// empty file, so existence has to be checked separately.
std::string read(const char* file) {
  std::ostringstream text;
  text << std::ifstream(file).rdbuf();
  return text.str();
}

// A window that writes a fixed position into its element. Windows outlive
// the settings, as in the program.
class FakeWindow : public WidgetSettings {
 public:
  explicit FakeWindow(int x) : WidgetSettings(nullptr, nullptr), x_(x) {}
  // A QDomElement is a handle to a shared node, so what is set through this copy shows up in the
  // document that gets saved. Bind before the settings are destroyed, or the position is written
  // to a null element and lost.
  void bind(const QDomElement& element) { m_settings = element; }
  void SaveWindowSettings() override {
    ++saves;
    m_settings.setAttribute(QStringLiteral("x"), x_);
  }
  int saves = 0;

 private:
  int x_;
};

using Settings = InTempDir;

// Compared byte for byte, so the indentation of one space a level and the final line break matter.
constexpr char kReplacement[] =
    "<cv>\n <widgets>\n  <Terminal/>\n  <Printer/>\n  <EMV_Cards_Eject/>\n </widgets>\n <model/>\n</cv>\n";

TEST_F(Settings, MissingFileIsReplacedSilently) {
  TraceLines trace;
  {
    TerminalSettings settings("cv.xml");
    EXPECT_FALSE(settings.GetTerminalSettings().isNull());
    EXPECT_FALSE(settings.GetSimModelSettings().isNull());
    EXPECT_FALSE(settings.GetSimModelSettings().hasAttribute(QStringLiteral("value")));
  }
  EXPECT_EQ(trace.take(), std::vector<std::string>{"TerminalSettings: exception"});
  EXPECT_EQ(read("cv.xml"), kReplacement);
  EXPECT_FALSE(std::filesystem::exists("cv.xml.bad"));
}

// The user's settings survive beside the default that replaces them, and
// the user is told where, once.
TEST_F(Settings, MalformedFileIsKeptAsideAndReplaced) {
  struct Case {
    const char* content;
    const char* where;
  };
  // The column counts the characters read when the error is found: <cv> is 4, <widgets> 9 and
  // </cv> 5, which makes 18. An empty file fails before its first character, at column 0.
  for (const Case& c : {Case{"", "line 1, column 0: Premature end of document."},
                        Case{"<cv><widgets></cv>", "line 1, column 18: Opening and ending tag mismatch."}}) {
    SCOPED_TRACE(c.content);
    // Without this the second case could find the copy left by the first.
    std::filesystem::remove("cv.xml.bad");
    std::ofstream("cv.xml") << c.content;
    TraceLines trace;
    {
      TerminalSettings settings("cv.xml");
      EXPECT_FALSE(settings.GetTerminalSettings().isNull());
    }
    const std::string why = std::string("cv.xml is damaged (") + c.where + ")";
    EXPECT_EQ(trace.take(), (std::vector<std::string>{"TerminalSettings: exception",
                                                      "TerminalSettings: " + why + "; kept as cv.xml.bad",
                                                      "ZUK Simulator: warning: The settings file " + why + "."}));
    EXPECT_EQ(read("cv.xml.bad"), c.content);
    EXPECT_EQ(read("cv.xml"), kReplacement);
  }
}

// The root's name is free, and elements the program does not know survive a save. Of repeated
// elements the first model counts, but the last Terminal.
TEST_F(Settings, AnyRootAndTheLastWindowElementOfAName) {
  std::ofstream("cv.xml") << "<settings><extra keep=\"1\"/><model value=\"8550\"/><model value=\"5100\"/>"
                             "<widgets><Terminal x=\"1\"/><Terminal x=\"2\"/><Printer width=\"300\"/></widgets>"
                             "</settings>";
  FakeWindow window(77);
  {
    TerminalSettings settings("cv.xml");
    EXPECT_EQ(settings.GetSimModelSettings().attribute(QStringLiteral("value")), QStringLiteral("8550"));
    EXPECT_EQ(settings.GetTerminalSettings().attribute(QStringLiteral("x")), QStringLiteral("2"));
    EXPECT_EQ(settings.GetPrinterSettings().attribute(QStringLiteral("width")), QStringLiteral("300"));
    // An element absent from a readable file is returned as null and is not created on request.
    EXPECT_TRUE(settings.GetEMVCardEjectSettings().isNull());
    window.bind(settings.GetTerminalSettings());
    settings.AddToSaveCollection(&window);
    settings.GetSimModelSettings().setAttribute(QStringLiteral("value"), QStringLiteral("6780"));
  }
  const std::string saved = read("cv.xml");
  // Only the Terminal that was handed out takes the window's 77; its earlier namesake keeps x="1".
  EXPECT_NE(saved.find("<Terminal x=\"1\"/>"), std::string::npos);
  EXPECT_NE(saved.find("<Terminal x=\"77\"/>"), std::string::npos);
  EXPECT_NE(saved.find("<extra keep=\"1\"/>"), std::string::npos);
  EXPECT_NE(saved.find("<model value=\"6780\"/>"), std::string::npos);
  // The text must begin with the original root, so the save neither renames it nor puts an XML
  // declaration before it.
  EXPECT_EQ(saved.rfind("<settings>", 0), 0u);
}

// Registering a window again has no effect, so its save method runs once when the settings are
// destroyed.
TEST_F(Settings, RegisteredTwiceSavedOnce) {
  FakeWindow window(5);
  {
    TerminalSettings settings("cv.xml");
    window.bind(settings.GetPrinterSettings());
    settings.AddToSaveCollection(&window);
    settings.AddToSaveCollection(&window);
  }
  EXPECT_EQ(window.saves, 1);
  EXPECT_NE(read("cv.xml").find("<Printer x=\"5\"/>"), std::string::npos);
}

// An absent attribute counts as true, and "true" is matched without regard to case. Other text,
// such as "yes", means false. The file then holds the plain form, so "TRUE" is saved as "true" and
// an absent attribute is written out.
TEST_F(Settings, AutoCloseFlag) {
  struct Case {
    const char* attribute;
    bool flag;
    const char* stored;
  };
  for (const Case& c : {Case{nullptr, true, "true"}, Case{"TRUE", true, "true"}, Case{"yes", false, "false"},
                        Case{"false", false, "false"}}) {
    SCOPED_TRACE(c.attribute != nullptr ? c.attribute : "(absent)");
    std::ofstream("cv.xml") << "<cv><widgets" << (c.attribute ? std::string(" autoclose=\"") + c.attribute + "\"" : "")
                            << "/></cv>";
    {
      TerminalSettings settings("cv.xml");
      EXPECT_EQ(settings.GetAutoCloseFlag(), c.flag);
    }
    EXPECT_NE(read("cv.xml").find(std::string("autoclose=\"") + c.stored + "\""), std::string::npos);
  }
}

TEST_F(Settings, UnwritableFileIsNotSavedAndNothingIsSaid) {
  // A directory in the file's place can be neither read nor written, even
  // by a privileged user.
  std::filesystem::create_directory("cv.xml");
  // The capture spans construction and destruction, so a message from the failed save would show
  // up as a second line.
  TraceLines trace;
  {
    TerminalSettings settings("cv.xml");
    // Gives the save a change to write, which is lost without notice.
    settings.GetSimModelSettings().setAttribute(QStringLiteral("value"), QStringLiteral("8550"));
  }
  EXPECT_EQ(trace.take(), std::vector<std::string>{"TerminalSettings: exception"});  // the reading only
  EXPECT_TRUE(std::filesystem::is_directory("cv.xml"));
}

}  // namespace
