/*
 * Feeds short AMG documents to AmgConfigurationXmlHandler and checks three results together:
 * whether the walk finished, which lines were traced, and which screens were filled. The table
 * tests go through read_amg, which builds a new handler for each document, so one case cannot
 * affect the next. Tag orders that the XML reader would itself refuse are tried by calling
 * startElement and endElement directly. The AmgLoad tests work one level higher, with files read
 * by AmgHandler::loadConfig and init_amg_config.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QXmlStreamAttributes>
#include <fstream>
#include <string>
#include <vector>

#include "platforms/simulator/gui/amg_config_reader.h"
#include "platforms/simulator/gui/amg_handler.h"
#include "platforms/simulator/gui/xml_event_reader.h"
#include "tests/platforms/simulator/gui/config/trace_lines.h"
#include "tests/platforms/simulator/gui/temp_dir_fixture.h"

namespace {

using zuk::sim::AmgConfigurationXmlHandler;
using zuk::sim::AmgScreens;

// What one walk leaves behind. After a refusal, read is false and traces holds the reason, or
// nothing for the refusals that are silent.
struct Reading {
  bool read = false;
  std::vector<std::string> traces;
  AmgScreens screens;
};

Reading read_amg(const std::string& body) {
  Reading reading;
  // Created ahead of the handler, so the capture covers its construction as well as the walk.
  TraceLines lines;
  AmgConfigurationXmlHandler handler(reading.screens);
  // Only done counts as read, so malformed XML and a refusal by the handler both give false here.
  reading.read = zuk::sim::xml_walk(QByteArray::fromStdString(body), handler) == zuk::sim::XmlWalk::done;
  reading.traces = lines.take();
  return reading;
}

// The attributes are pasted in unescaped, so a reference such as &#10; is decoded by the XML
// reader. The surrounding quotes are single ones, so a value must not contain one.
std::string one_var(const std::string& attributes) {
  return "<amg><screen name='s'><message timeout='0'><var " + attributes + "/></message></screen></amg>";
}

// The timeout is passed as text so that malformed numbers can be tried too.
std::string one_message(const std::string& timeout) {
  return "<amg><screen name='s'><message timeout='" + timeout + "'/></screen></amg>";
}

TEST(AmgConfig, EmptyAmgLoadsWithoutMessages) {
  const Reading reading = read_amg("<amg/>");
  EXPECT_TRUE(reading.read);
  EXPECT_TRUE(reading.screens.isEmpty());
  EXPECT_TRUE(reading.traces.empty());
}

TEST(AmgConfig, ReadsScreensMessagesAndVariablesInFileOrder) {
  const Reading reading = read_amg(
      "<amg>"
      "<screen name='a'><message timeout='-1'><var name='N' type='Opaque' value='q8&#10; 0='/>"
      "<var name='D' type='DATE' value='2012-05-24 7:3:9'/></message></screen>"
      "<screen name=''><message timeout='0x10'/></screen>"
      "<screen name='a'><message timeout='010'><var name='S' type='string' value=' x '/></message></screen>"
      "</amg>");
  ASSERT_TRUE(reading.read);
  // Three screen elements give two entries: both screens named a share one, with their messages in
  // file order, and the empty name is a key of its own.
  ASSERT_EQ(reading.screens.size(), 2);
  const auto& a = reading.screens.value("a");
  ASSERT_EQ(a.size(), 2);
  EXPECT_EQ(a[0].timeout, -1);
  ASSERT_EQ(a[0].variables.size(), 2);
  EXPECT_EQ(a[0].variables[0].name, "N");
  EXPECT_EQ(a[0].variables[0].type, IO_VAR_OPAQUE);
  // The opaque is still its base64 text at this point, not bytes. The newline survives because it
  // was written as a reference; a literal one in an attribute would become a space.
  EXPECT_EQ(a[0].variables[0].data, "q8\n 0=");
  EXPECT_EQ(a[0].variables[1].type, IO_VAR_DATE);
  // Timeouts follow the C prefixes: 010 is octal and gives 8, and 0x10 of the unnamed screen is
  // hexadecimal and gives 16.
  EXPECT_EQ(a[1].timeout, 8);
  ASSERT_EQ(a[1].variables.size(), 1);
  EXPECT_EQ(a[1].variables[0].data, " x ");
  const auto& unnamed = reading.screens.value("");
  ASSERT_EQ(unnamed.size(), 1);
  EXPECT_EQ(unnamed[0].timeout, 16);
  EXPECT_TRUE(unnamed[0].variables.isEmpty());
}

TEST(AmgConfig, ValueChecksByType) {
  struct Case {
    const char* type;
    const char* value;
    bool good;
  };
  // Integers must fit 32 signed bits, so 2147483648 is one too many. In an opaque, line breaks and
  // blanks between base64 characters are skipped, but q80 lacks its padding, q8=0 has it too early
  // and * is no base64 character. A date needs a two-digit month and a time of day, whose own
  // parts may have one digit.
  const Case cases[] = {
      {"integer", "-2147483648", true}, {"integer", "42x", false},      {"integer", "+-5", false},      {"integer", "2147483648", false},
      {"integer", "", false},           {"string", "", true},           {"opaque", "", true},
      {"opaque", "q8&#13;&#10; 0=", true}, {"opaque", "q80", false},       {"opaque", "q8=0", false},
      {"opaque", "q8*0", false},        {"date", "2012-5-24 10:00:00", false}, {"date", "2012-05-24 7:3:9", true},
      {"date", "2012-05-24", false},
  };
  for (const Case& c : cases) {
    const Reading reading =
        read_amg(one_var(std::string("name='V' type='") + c.type + "' value='" + c.value + "'"));
    EXPECT_EQ(reading.read, c.good) << c.type << " " << c.value;
    if (!c.good) {
      // The expected line quotes the value as written in the table. That works because no refused
      // value holds a character reference; one that did would be traced decoded.
      EXPECT_EQ(reading.traces,
                std::vector<std::string>{std::string("Amg config file error: Error in var \"V\" value: \"") +
                                         c.value + "\""})
          << c.type << " " << c.value;
    }
  }
}

TEST(AmgConfig, TimeoutsBelowMinusOneOrNotNumbersStopSilently) {
  for (const char* timeout : {"-1", "0", "2147483647", "0X7f"}) EXPECT_TRUE(read_amg(one_message(timeout)).read) << timeout;
  // Each fails differently: -2 is a number but below -1, 0x has no digits after its prefix, 9 is
  // not an octal digit, and 4294967296 is 2^32, which would pass as 0 if it were cut to 32 bits.
  for (const char* timeout : {"-2", "ten", "", "0x", "09", "4294967296"}) {
    const Reading reading = read_amg(one_message(timeout));
    EXPECT_FALSE(reading.read) << timeout;
    // Unlike a bad variable value, a bad timeout leaves no line from the handler.
    EXPECT_TRUE(reading.traces.empty()) << timeout;
  }
}

TEST(AmgConfig, RefusalsTraceTheirLine) {
  struct Case {
    std::string xml;
    const char* trace;  // null: none
  };
  // The element named for a missing attribute differs by case: a screen's name is reported under
  // <screen> itself, but a message's timeout under <screen> and a variable's attributes under
  // <message>, the enclosing element. An empty variable name and an unknown type are refused
  // without a line.
  const Case cases[] = {
      {"<amgx/>", "Amg config file error: Unexpected element: amgx"},
      {"<amg><message/></amg>", "Amg config file error: Unexpected element in <amg>: message"},
      {"<amg><screen/></amg>", "Amg config file error: Expected attribute in <screen>: name"},
      {"<amg><screen name='s'><var/></screen></amg>", "Amg config file error: Unexpected element in <screen>: var"},
      {"<amg><screen name='s'><message/></screen></amg>",
       "Amg config file error: Expected attribute in <screen>: timeout"},
      {"<amg><screen name='s'><message timeout='0'><x/></message></screen></amg>",
       "Amg config file error: Unexpected element in <message>: x"},
      {one_var("type='string' value='v'"), "Amg config file error: Expected attribute in <message>: name"},
      {one_var("name='V' value='v'"), "Amg config file error: Expected attribute in <message>: type"},
      {one_var("name='V' type='string'"), "Amg config file error: Expected attribute in <message>: value"},
      {"<amg><screen name='s'><message timeout='0'><var name='V' type='string' value='v'><x/></var>"
       "</message></screen></amg>",
       "Amg config file error: Undefined state"},
      {one_var("name='' type='string' value='v'"), nullptr},
      {one_var("name='V' type='float' value='1'"), nullptr},
  };
  for (const Case& c : cases) {
    const Reading reading = read_amg(c.xml);
    EXPECT_FALSE(reading.read) << c.xml;
    // A null trace becomes an empty list, so the comparison also proves that a silent refusal
    // traced nothing.
    const std::vector<std::string> expected = c.trace != nullptr ? std::vector<std::string>{c.trace}
                                                                 : std::vector<std::string>{};
    EXPECT_EQ(reading.traces, expected) << c.xml;
  }
}

// The XML reader stops at mismatched tags, so the handler's own check of end tags is reached by
// calling it directly.
TEST(AmgConfig, EndTagsOutOfPlaceAreRefused) {
  AmgScreens screens;
  AmgConfigurationXmlHandler handler(screens);
  ASSERT_TRUE(handler.startElement("amg", {}));
  QXmlStreamAttributes name;
  name.append("name", "s");
  ASSERT_TRUE(handler.startElement("screen", name));
  TraceLines lines;
  EXPECT_FALSE(handler.endElement("var"));
  EXPECT_EQ(lines.take(),
            std::vector<std::string>{"Amg config file error: Unexpected end element in <screen>: var"});

  // With no element open there is no enclosing name to report, hence the other message.
  AmgConfigurationXmlHandler fresh(screens);
  TraceLines more;
  EXPECT_FALSE(fresh.endElement("amg"));
  EXPECT_EQ(more.take(), std::vector<std::string>{"Amg config file error: Undefined state"});
}

TEST(AmgConfig, ReadingReplacesEveryScreen) {
  AmgScreens screens;
  screens["old"].append(zuk::sim::AmgMessage{});
  AmgConfigurationXmlHandler handler(screens);
  // No element has been read yet: constructing the handler already empties the map, so the old
  // screens are gone even if the reading then fails.
  EXPECT_TRUE(screens.isEmpty());
}

// The relative path common/amg.xml rests on the working directory that InTempDir provides.
class AmgLoad : public InTempDir {};

TEST_F(AmgLoad, MissingFileGivesNoMessages) {
  AmgHandler handler;
  TraceLines lines;
  // A missing file counts as success with an empty configuration; only a file that is there and
  // cannot be used fails.
  EXPECT_TRUE(handler.loadConfig("common/amg.xml"));
  EXPECT_EQ(lines.take(), std::vector<std::string>{"No AMG config file"});
  EXPECT_EQ(handler.showReceivedMessage(), "no messages for amgReceive\n");
}

TEST_F(AmgLoad, FailedReadingShowsItsBoxAndFails) {
  std::filesystem::create_directory("common");
  std::ofstream("common/amg.xml") << "<amg><screen name='s'><message timeout='-2'/></screen></amg>";
  TraceLines lines;
  EXPECT_EQ(init_amg_config(), -1);
  EXPECT_EQ(lines.take(), (std::vector<std::string>{"Failed to parse AMG config",
                                                    "ZUK Simulator: error: Failed to parse AMG config"}));
  // A failed start leaves the service pointer unset. This relies on earlier tests having cleared
  // it, as InitInstallsTheService does at its end.
  EXPECT_EQ(sim_message_service(), nullptr);
}

TEST_F(AmgLoad, RunKitSampleLoads) {
  AmgHandler handler;
  TraceLines lines;
  // Reads the sample from the resources directory instead of the temporary one, so an edit to it
  // that the handler refuses fails here.
  EXPECT_TRUE(handler.loadConfig(ZUK_RESOURCES_DIR "/common/amg.xml"));
  EXPECT_EQ(lines.take(), std::vector<std::string>{"Amg config loaded"});
}

TEST_F(AmgLoad, InitInstallsTheService) {
  std::filesystem::create_directory("common");
  std::ofstream("common/amg.xml") << "<amg/>";
  ASSERT_EQ(init_amg_config(), 0);
  EXPECT_EQ(sim_message_service(), amgHandler);
  // The pointer is global and would otherwise carry over into later tests.
  sim_set_message_service(nullptr);
}

}  // namespace
