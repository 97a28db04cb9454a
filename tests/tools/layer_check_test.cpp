// The layer check on link graphs and source trees of its own, under the
// project's own layers file: what it must refuse, and what it must let pass.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/layercheck/layer_check.h"

namespace {

namespace fs = std::filesystem;
using namespace zuk::layercheck;

// Reads the real layers file, whose path the build passes in as a macro. The faults expected below
// therefore depend on its layers, exceptions and wording of who may include what: a change there
// can need a change here.
Layers project_layers() {
  std::ifstream in(ZUK_LAYERS_FILE);
  return read_layers(in);
}

// Builds a graph from text with one fact a line: library, link, export, source or multiplicity,
// each followed by its names.
Graph graph_of(const std::string& text) {
  std::istringstream in(text);
  return read_graph(in);
}

// Joins the faults one to a line, so that a failed check shows them all and not just their number.
std::string all(const std::vector<std::string>& faults) {
  std::string text;
  for (const std::string& f : faults) text += f + "\n";
  return text;
}

// One link graph and the single fault it must give. The name becomes the end of the test's name,
// so it must be unique and made of letters, digits and underscores.
struct LinkCase {
  const char* name;
  const char* graph;
  const char* fault;  // null: no fault
};

class LinkCheck : public ::testing::TestWithParam<LinkCase> {};

// The number of faults is asserted before the text is compared, because the first fault can only
// be read when there is one.
TEST_P(LinkCheck, RefusesWhatGoesAroundTheLayers) {
  const LinkCase& c = GetParam();
  // The last argument is only the name the messages use for the layers file, as in "has no layer
  // in layers.txt".
  const auto faults = check_links(project_layers(), graph_of(c.graph), "layers.txt");
  if (c.fault == nullptr) {
    EXPECT_TRUE(faults.empty()) << all(faults);
  } else {
    ASSERT_EQ(1u, faults.size()) << all(faults);
    EXPECT_EQ(c.fault, faults[0]);
  }
}

// Most graphs declare just the library that links; the layer of its target comes from the layers
// file, so "link http rnm" needs no "library rnm" line. Downward also shows that an outside target
// such as OpenSSL::SSL needs no layer, while Qt6 targets are held to the libraries named in the
// message.
INSTANTIATE_TEST_SUITE_P(
    Graphs, LinkCheck,
    ::testing::Values(
        LinkCase{"Downward", "library rnm\nlibrary http\nlink rnm http\nlink rnm OpenSSL::SSL\n", nullptr},
        LinkCase{"Upward", "library http\nlink http rnm\n", "http links rnm, which is not in a lower layer"},
        LinkCase{"SameLayer", "library exp\nlink exp scripts\n", "exp links scripts, which is not in a lower layer"},
        LinkCase{"NoLayer", "library fresh\nlink fresh common\n", "library fresh has no layer in layers.txt"},
        LinkCase{"RepeatLinks", "library http\nmultiplicity http\n",
                 "library http sets LINK_INTERFACE_MULTIPLICITY: links must not go round"},
        LinkCase{"ToolkitByOthers", "library rnm\nlink rnm Qt6::Gui\n",
                 "rnm links Qt6::Gui: only simgui tmlc_core may link the toolkit"},
        LinkCase{"ToolkitByWindows", "library simgui\nlink simgui Qt6::Widgets\n", nullptr}),
    [](const ::testing::TestParamInfo<LinkCase>& param_info) { return std::string(param_info.param.name); });

// A tree of a few libraries at the project's own places, linked as the
// project links them: the simulation over the glue, the adaptation layer over
// the simulation, the renderer over the adaptation layer (not the gateway
// client).
class IncludeCheck : public ::testing::Test {
 protected:
  // The process number keeps test processes running side by side out of each other's trees. What
  // an earlier process with the same number left behind is cleared first.
  IncludeCheck() : root_(fs::temp_directory_path() / ("layer_check." + std::to_string(::getpid()))) {
    fs::remove_all(root_);
    for (const char* file :
         {"utils/common/common.cpp", "utils/common/common.h", "platforms/simulator/gui/glue/sim_glue.cpp",
          "platforms/simulator/gui/glue/sim_glue.h", "platforms/simulator/simulation/hmi.cpp",
          "platforms/simulator/simulation/hmi_state.h", "platforms/simulator/simulation/api/hmi_op.h",
          "platforms/terminal/terminal.cpp", "platforms/terminal/hmiopt/hmi_canvas.h", "browser/http/http.cpp",
          "browser/http/http.h", "browser/rnm/rnm.cpp", "browser/rnm/rnm.h", "tools/chkgen/check_icons.h",
          "tools/other/other.h"}) {
      // Empty files are enough: the include check needs them to exist, since a header missing from
      // the tree is a fault of its own.
      write(file, "");
    }
    // The exports pass headers on: rnm links only terminal, yet reaches simulation, simglue and
    // common through it. It does not reach http, which no library here links. The source lines tie
    // directories to libraries, so hmiopt/hmi_canvas.h belongs to terminal, while the headers
    // under tools have no source line beside them and belong to no library.
    graph_ = graph_of(
        "library common\nlibrary simglue\nlibrary simulation\nlibrary terminal\nlibrary http\nlibrary rnm\n"
        "link simglue common\nexport simglue common\n"
        "link simulation simglue\nexport simulation simglue\nlink simulation OpenSSL::Crypto\n"
        "link terminal simulation\nexport terminal simulation\n"
        "link http common\nexport http common\n"
        "link rnm terminal\nexport rnm terminal\n"
        "source common utils/common/common.cpp\n"
        "source simglue platforms/simulator/gui/glue/sim_glue.cpp\n"
        "source simulation platforms/simulator/simulation/hmi.cpp\n"
        "source terminal platforms/terminal/terminal.cpp\n"
        "source http browser/http/http.cpp\n"
        "source rnm browser/rnm/rnm.cpp\n");
  }
  ~IncludeCheck() override { fs::remove_all(root_); }

  // Replaces the file's whole content and creates the directories above it when needed.
  void write(const std::string& file, const std::string& text) {
    fs::create_directories((root_ / file).parent_path());
    std::ofstream(root_ / file) << text;
  }

  // The faults of the tree with `file` including `header` on its third line.
  std::vector<std::string> planted(const std::string& file, const std::string& header) {
    // The include stays in the tree after the check. A caller that plants several in turn must
    // empty the file again, or the next case would also get this one's fault.
    write(file, "// a file\n\n#include \"" + header + "\"\n");
    return check_includes(project_layers(), graph_, root_);
  }

  fs::path root_;
  Graph graph_;
};

// Each pair is legal for a different reason, so a failure points at the rule that broke.
TEST_F(IncludeCheck, LetsDownwardIncludesOfLinkedLibrariesPass) {
  const struct {
    const char* file;
    const char* header;
  } allowed[] = {
      {"browser/rnm/rnm.cpp", "platforms/terminal/hmiopt/hmi_canvas.h"},  // a directory below the library's
      {"browser/rnm/rnm.cpp", "utils/common/common.h"},                 // passed on through the links
      {"browser/rnm/rnm.cpp", "rnm.h"},                                 // beside the including file
      {"browser/rnm/rnm.cpp", "tools/chkgen/check_icons.h"},            // allowed with its reason
      {"platforms/terminal/terminal.cpp", "platforms/simulator/simulation/api/hmi_op.h"},
      {"platforms/simulator/simulation/hmi.cpp", "platforms/simulator/gui/glue/sim_glue.h"},
      {"platforms/simulator/simulation/api/hmi_op.h", "platforms/simulator/simulation/hmi_state.h"},
  };
  for (const auto& a : allowed) {
    // The second planting, in the message, runs only when the check has failed; it writes the same
    // text and finds the same faults.
    EXPECT_TRUE(planted(a.file, a.header).empty()) << a.file << " " << a.header << ":\n"
                                                  << all(planted(a.file, a.header));
    write(a.file, "");
  }
}

// Each include must give exactly one fault, even where two rules could apply: http neither links
// rnm nor lies above it, and only the layer is named. The rnm case with hmi_op.h passes the link
// rule, since terminal exports simulation, and falls to the list of who may include that
// directory. The two terminal cases in the simulation show that the narrower path counts: api/ is
// open to terminal, the directory around it is not.
TEST_F(IncludeCheck, RefusesEachIncludeAroundTheLayersWithFileLineAndLibraries) {
  const struct {
    const char* file;
    const char* header;
    const char* fault;
  } refused[] = {
      {"browser/http/http.cpp", "browser/rnm/rnm.h",
       "browser/http/http.cpp:3: http includes browser/rnm/rnm.h of rnm, which is not in a lower layer"},
      {"browser/rnm/rnm.h", "browser/http/http.h",
       "browser/rnm/rnm.h:3: rnm includes browser/http/http.h of http, which it does not link"},
      {"browser/rnm/rnm.cpp", "platforms/simulator/simulation/api/hmi_op.h",
       "browser/rnm/rnm.cpp:3: rnm includes platforms/simulator/simulation/api/hmi_op.h: only terminal "
       "simulation simglue simgui may include platforms/simulator/simulation/api/"},
      {"platforms/terminal/terminal.cpp", "platforms/simulator/gui/glue/sim_glue.h",
       "platforms/terminal/terminal.cpp:3: terminal includes platforms/simulator/gui/glue/sim_glue.h: only "
       "simulation simglue simgui may include platforms/simulator/gui/glue/"},
      {"platforms/terminal/terminal.cpp", "platforms/simulator/simulation/hmi_state.h",
       "platforms/terminal/terminal.cpp:3: terminal includes platforms/simulator/simulation/hmi_state.h: only "
       "simulation simgui may include platforms/simulator/simulation/"},
      {"browser/rnm/rnm.cpp", "tools/other/other.h",
       "browser/rnm/rnm.cpp:3: rnm includes tools/other/other.h, a header of no library (allow it in the "
       "layers file, with its reason)"},
      {"browser/rnm/rnm.cpp", "browser/rnm/gone.h",
       "browser/rnm/rnm.cpp:3: rnm includes browser/rnm/gone.h, which is not in the source tree"},
  };
  for (const auto& r : refused) {
    const auto faults = planted(r.file, r.header);
    ASSERT_EQ(1u, faults.size()) << r.file << " " << r.header << ":\n" << all(faults);
    EXPECT_EQ(r.fault, faults[0]);
    // Empties the file so that the next case starts from a tree without faults.
    write(r.file, "");
  }
}

TEST_F(IncludeCheck, ReadsOnlyQuotedIncludeLines) {
  write("browser/http/http.cpp",
        "#include <browser/rnm/rnm.h>\n// #include \"browser/rnm/rnm.h\"\n  #  include \"browser/rnm/rnm.h\"\n");
  const auto faults = check_includes(project_layers(), graph_, root_);
  ASSERT_EQ(1u, faults.size()) << all(faults);
  EXPECT_TRUE(faults[0].starts_with("browser/http/http.cpp:3: ")) << faults[0];
}

// The same tree, for the global types its libraries define.
using TypeCheck = IncludeCheck;

// Two names are defined twice at global scope, row and c_row. The other definitions are
// look-alikes that would add faults or places if the scan misjudged a comment, a macro, a scope or
// a brace inside a string.
TEST_F(TypeCheck, NamesEachGlobalTypeDefinedTwiceWithItsPlaces) {
  write("browser/http/http.h",
        "struct row {\n"        // 1: global
        "  int a;\n"
        "};\n"
        "namespace zuk {\n"
        "struct inner {};\n"    // 5: namespaced
        "}  // namespace zuk\n");
  // The numbers beside the strings are the line numbers the faults must give, so a line added here
  // shifts the expected places.
  write("browser/rnm/rnm.h",
        "// struct row {\n"     // 1: a comment
        "#define ROW struct row {\n"
        "namespace {\n"
        "struct inner {};\n"    // 4: anonymous namespace
        "}  // namespace\n"
        "struct row : base {\n"  // 6: global, the second
        "};\n"
        "void f() {\n"
        "  struct local {};\n"  // 9: in a function
        "}\n"
        "struct base::nested {};\n"  // 11: a member defined outside
        "extern \"C\" {\n"
        "enum c_row : int { ONE };\n"  // 13: still global
        "}\n"
        "const char* text = \"{\";\n"  // a brace in a string opens nothing
        "class inner;\n");
  write("utils/common/common.cpp", "template <int N>\nstruct c_row {\n};\nstruct row;\n");
  const auto faults = check_global_types(graph_, root_);
  ASSERT_EQ(2u, faults.size()) << all(faults);
  // The faults come sorted by type name, and the places within each by path: c_row before row,
  // browser before utils.
  EXPECT_EQ("global type c_row is defined more than once: browser/rnm/rnm.h:13 utils/common/common.cpp:2", faults[0]);
  EXPECT_EQ("global type row is defined more than once: browser/http/http.h:1 browser/rnm/rnm.h:6", faults[1]);
}

// The same name in two namespaces is two types, so both rows pass, also under the nested form
// zuk::http.
TEST_F(TypeCheck, LetsTypesOfOneDefinitionPass) {
  write("browser/http/http.h", "struct http_row {};\nnamespace zuk::http {\nstruct row {};\n}\n");
  write("browser/rnm/rnm.h", "struct rnm_row {};\nnamespace zuk::rnm {\nstruct row {};\n}\n");
  EXPECT_TRUE(check_global_types(graph_, root_).empty()) << all(check_global_types(graph_, root_));
}

}  // namespace
