/*
 * Reads the window layout of the running model from its XML file into etl, or has the default
 * layout built when there is no file. For each element the XML walk calls startElement, which
 * finds the matching getattr_ function in layout_elements; that function chooses the target, a
 * single record of etl or a new one in a list, and the generic getattr fills it by an attribute
 * table. The list records live in FileRecords, so lists and stores are emptied together.
 * etl.skinflag is 1 after a complete read and 0 with the defaults.
 */
#include "platforms/simulator/gui/term_layout.h"

#include <QFileInfo>
#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <limits>
#include <span>

#include "platforms/simulator/gui/config_paths.h"
#include "platforms/simulator/gui/window_helpers.h"
#include "platforms/simulator/simulation/hmi_hooks.h"
#include "utils/common/module_state.h"
#include "utils/tracelog/tracelog.h"

namespace {

// The records the file made; the lists of etl link them.
struct FileRecords {
  // Deques, because adding at the end never moves the records already there: the lists of etl
  // point into them, and a vector that grew would leave those links dangling.
  std::deque<term_keypb> keys;
  std::deque<term_button> buttons;
  std::deque<term_sdbody> bodies;
  std::deque<term_button> dialog_buttons;
};

FileRecords& file_records() {
  // Built on first use, so it is ready even when another static object's initialisation gets here
  // first.
  static FileRecords records;
  return records;
}

// One attribute an element may carry and the field of Record it fills:
// text, number or key code.
template <typename Record>
struct attr_layout_id_list {
  // Exactly one of the three member pointers is set in a row. getattr tests number, then text, and
  // takes a row with neither for a key code.
  const char* name;
  layout_text Record::*text;
  int Record::*number;
  std::uint8_t Record::*code;
  bool oblig;
};

// The helpers leave the other two pointers null, which is how getattr tells the kinds apart.
template <typename Record>
constexpr attr_layout_id_list<Record> text_attr(const char* name, layout_text Record::*field, bool oblig) {
  return {name, field, nullptr, nullptr, oblig};
}
template <typename Record>
constexpr attr_layout_id_list<Record> int_attr(const char* name, int Record::*field, bool oblig) {
  return {name, nullptr, field, nullptr, oblig};
}

constexpr bool kOblig = true;
constexpr bool kOptional = false;

// The order of rows in these tables has no effect, since attributes are looked up by name. An
// optional attribute that is absent leaves its field as it was.
constexpr std::array<attr_layout_id_list<term_screen>, 2> screen_attrs{{
    int_attr("off_x", &term_screen::off_x, kOblig),
    int_attr("off_y", &term_screen::off_y, kOblig),
}};

constexpr std::array<attr_layout_id_list<term_keyp>, 5> keypad_attrs{{
    int_attr("off_x", &term_keyp::off_x, kOblig),
    int_attr("off_y", &term_keyp::off_y, kOblig),
    int_attr("sx", &term_keyp::sx, kOblig),
    int_attr("sy", &term_keyp::sy, kOblig),
    text_attr("body_icon", &term_keyp::body_icon, kOblig),
}};

// The file gives hmi_code as a key's name, not as a number; getattr translates it through
// get_hmi_code.
constexpr std::array<attr_layout_id_list<term_keypb>, 11> keypadbutton_attrs{{
    int_attr("off_x", &term_keypb::off_x, kOblig),
    int_attr("off_y", &term_keypb::off_y, kOblig),
    int_attr("sx", &term_keypb::sx, kOptional),
    int_attr("sy", &term_keypb::sy, kOptional),
    text_attr("kpb_icon", &term_keypb::kpb_icon, kOblig),
    text_attr("kpb_icon_down", &term_keypb::kpb_icon_down, kOptional),
    text_attr("color", &term_keypb::color, kOptional),
    text_attr("texton", &term_keypb::texton, kOptional),
    text_attr("accel", &term_keypb::accel, kOptional),
    text_attr("accel2", &term_keypb::accel2, kOptional),
    {"hmi_code", nullptr, nullptr, &term_keypb::hmi_code, kOblig},
}};

// Function buttons need an image; dialog buttons need a label instead.
constexpr std::array<attr_layout_id_list<term_button>, 10> button_attrs(bool simbutton) {
  // Both kinds share these ten rows, and the argument only swaps two duties: with true kpb_icon is
  // obligatory and texton optional, with false the reverse.
  return {{
      int_attr("off_x", &term_button::off_x, kOblig),
      int_attr("off_y", &term_button::off_y, kOblig),
      int_attr("sx", &term_button::sx, kOptional),
      int_attr("sy", &term_button::sy, kOptional),
      text_attr("kpb_icon", &term_button::kpb_icon, simbutton),
      text_attr("kpb_icon_down", &term_button::kpb_icon_down, kOptional),
      text_attr("color", &term_button::color, kOptional),
      text_attr("texton", &term_button::texton, !simbutton),
      text_attr("function", &term_button::function, kOblig),
      text_attr("accel", &term_button::accel, kOptional),
  }};
}
constexpr auto simbutton_attrs = button_attrs(true);
constexpr auto sdbutton_attrs = button_attrs(false);

constexpr std::array<attr_layout_id_list<term_body>, 5> simbody_attrs{{
    int_attr("sx", &term_body::sx, kOblig),
    int_attr("sy", &term_body::sy, kOblig),
    text_attr("body_icon", &term_body::body_icon, kOblig),
    int_attr("off_x", &term_body::off_x, kOptional),
    int_attr("off_y", &term_body::off_y, kOptional),
}};

constexpr std::array<attr_layout_id_list<term_printer_body>, 9> printerbody_attrs{{
    int_attr("sx", &term_printer_body::sx, kOblig),
    int_attr("sy", &term_printer_body::sy, kOblig),
    int_attr("off_x", &term_printer_body::off_x, kOptional),
    int_attr("off_y", &term_printer_body::off_y, kOptional),
    int_attr("of_off_x", &term_printer_body::of_off_x, kOblig),
    int_attr("of_off_y", &term_printer_body::of_off_y, kOblig),
    int_attr("of_sx", &term_printer_body::of_sx, kOblig),
    int_attr("of_sy", &term_printer_body::of_sy, kOblig),
    text_attr("body_icon", &term_printer_body::body_icon, kOblig),
}};

constexpr std::array<attr_layout_id_list<term_sdbody>, 6> sdbody_attrs{{
    int_attr("sx", &term_sdbody::sx, kOblig),
    int_attr("sy", &term_sdbody::sy, kOblig),
    int_attr("off_x", &term_sdbody::off_x, kOptional),
    int_attr("off_y", &term_sdbody::off_y, kOptional),
    text_attr("body_icon", &term_sdbody::body_icon, kOblig),
    text_attr("title", &term_sdbody::title, kOblig),
}};

// The size of the largest table, keypadbutton_attrs. A table with more rows stops the build at the
// static_assert in getattr until this is raised.
constexpr std::size_t kMostAttrs = 11;

// 1 when every attribute is known and well-formed and every obligatory one
// given, else 0 (traced). The marks are the call's own, so a failed element
// leaves none behind for the next read.
template <typename Record, std::size_t N>
int getattr(const QXmlStreamAttributes& atts, const std::array<attr_layout_id_list<Record>, N>& table,
            Record& target) {
  static_assert(N <= kMostAttrs);
  // One mark for each table row, set once its value has been accepted; the loop at the end
  // compares the marks with the obligatory rows.
  std::array<bool, N> set{};
  for (const QXmlStreamAttribute& att : atts) {
    const QString name = att.qualifiedName().toString();
    std::size_t row = 0;
    while (row < N && name != QLatin1String(table[row].name)) ++row;
    // The search ran off the table, so the name is unknown. This fails the whole element, which
    // makes a misspelt optional attribute show up too.
    if (row == N) {
      TRACE(SIMUL, "TerminalLayoutConfigurationXmlHandler: Unknown attribute %s", name.toLocal8Bit().constData());
      return 0;
    }
    const attr_layout_id_list<Record>& r = table[row];
    const QString value = att.value().toString();
    if (r.number != nullptr) {
      // Tested apart from the conversion only to give the trace a clearer text; toLong would
      // refuse an empty value as well.
      if (value.isEmpty()) {
        TRACE(SIMUL, "TerminalLayoutConfigurationXmlHandler: No expected number in %s", r.name);
        return 0;
      }
      bool ok = false;
      const long number = value.toLong(&ok, 10);
      // A number that does not fit the field is as wrong as one with letters.
      if (!ok || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
        TRACE(SIMUL, "TerminalLayoutConfigurationXmlHandler: Wrong number in %s", r.name);
        return 0;
      }
      // The cast loses nothing after the range check: where long has 64 bits, 3000000000 converts
      // without error but exceeds the int maximum of 2147483647 and has been refused above.
      target.*r.number = static_cast<int>(number);
    } else if (r.text != nullptr) {
      // Any text is accepted, even an empty one, and counts as given for an obligatory attribute.
      target.*r.text = value.toLatin1().toStdString();
    } else {
      const QByteArray key = value.toLatin1();
      const std::uint8_t code = get_hmi_code(key.constData());
      // Zero stands for a name without a key code, so it can never be stored as a button's code.
      if (code == 0) {
        TRACE(SIMUL, "TerminalLayoutConfigurationXmlHandler: Bad HMI code %s", key.constData());
        return 0;
      }
      target.*r.code = code;
    }
    set[row] = true;
  }
  // Runs after all attributes because XML allows them in any order. It stops at the first
  // obligatory one missing, so the trace names one at a time.
  for (std::size_t row = 0; row < N; ++row) {
    if (table[row].oblig && !set[row]) {
      TRACE(SIMUL, "TerminalLayoutConfigurationXmlHandler: Obligatory attr %s has not been set", table[row].name);
      return 0;
    }
  }
  return 1;
}

template <typename Record>
Record& append(std::deque<Record>& store, list_head& list) {
  // The record is created in its final place first, since the list links its address. Adding at
  // the tail keeps the order of the file.
  Record& record = store.emplace_back();
  list_add_tail(&record.joint, &list);
  return record;
}

// The target is the single record in etl, so a second element of this kind writes over the first.
// The functions that call append make a new record for each element instead.
int getattr_screen(const QXmlStreamAttributes& atts) { return getattr(atts, screen_attrs, etl.sim_screen); }
int getattr_keypad(const QXmlStreamAttributes& atts) { return getattr(atts, keypad_attrs, etl.sim_keyp); }
int getattr_keypadbutton(const QXmlStreamAttributes& atts) {
  return getattr(atts, keypadbutton_attrs, append(file_records().keys, etl.sim_keypb_lh));
}
int getattr_simbutton(const QXmlStreamAttributes& atts) {
  return getattr(atts, simbutton_attrs, append(file_records().buttons, etl.sim_button_lh));
}
int getattr_simbody(const QXmlStreamAttributes& atts) { return getattr(atts, simbody_attrs, etl.sim_body); }
int getattr_printerbody(const QXmlStreamAttributes& atts) {
  return getattr(atts, printerbody_attrs, etl.printer_body);
}
int getattr_sdbody(const QXmlStreamAttributes& atts) {
  return getattr(atts, sdbody_attrs, append(file_records().bodies, etl.sim_sdbody_lh));
}
int getattr_sdbutton(const QXmlStreamAttributes& atts) {
  return getattr(atts, sdbutton_attrs, append(file_records().dialog_buttons, etl.sim_sdbutton_lh));
}

// Maps an element name to the function that reads it. A new kind of element needs an attribute
// table, such a function and a row below.
struct layout_id_list {
  const char* name;
  int (*getattr)(const QXmlStreamAttributes& atts);
};

constexpr std::array<layout_id_list, 8> layout_elements{{
    {"screen", getattr_screen},
    {"keypad", getattr_keypad},
    {"keypadbutton", getattr_keypadbutton},
    {"simbutton", getattr_simbutton},
    {"simbody", getattr_simbody},
    {"printerbody", getattr_printerbody},
    {"sdbody", getattr_sdbody},
    {"sdbutton", getattr_sdbutton},
}};

// Forgets the whole layout read or built; the model fields stay.
void reset_layout() {
  // Empties the lists along with their stores; the assignments after it only clear the single
  // records.
  empty_layout_lists();
  etl.sim_body = {};
  // icc_body is cleared field by field and not replaced whole like its neighbours, so a field
  // added to it needs its own line here.
  etl.icc_body.sx = etl.icc_body.sy = etl.icc_body.off_x = etl.icc_body.off_y = 0;
  etl.icc_body.body_icon.reset();
  etl.icc_body.title.reset();
  etl.printer_body = {};
  etl.sim_keyp = {};
  etl.sim_screen = {};
  etl.skinflag = 0;
}

const zuk::StateReset reset_etl_layout{"etl_layout", [] { reset_layout(); }};

}  // namespace

void empty_layout_lists() {
  // The heads are reinitialised before the stores are cleared, so that no list points at a
  // destroyed record. Records are not unlinked one by one, as they all go at once.
  for (list_head* head : {&etl.sim_keypb_lh, &etl.sim_button_lh, &etl.sim_sdbody_lh, &etl.sim_sdbutton_lh})
    list_init(head);
  FileRecords& records = file_records();
  records.keys.clear();
  records.buttons.clear();
  records.bodies.clear();
  records.dialog_buttons.clear();
}

int init_terminal_layout_config() {
  char path[199];
  // The model number is joined directly to the file name: model 820 reads "820layout.xml" in the
  // skin directory.
  std::snprintf(path, sizeof path, "%s/%d%s", zuk::sim::kSkinDir, etl.model, "layout.xml");
  return term_layout_parse_conf(path);
}

int term_layout_parse_conf(const char* filename) {
  // Comes first on every path, so that neither the file nor the defaults add to the records of an
  // earlier read.
  empty_layout_lists();
  if (filename == nullptr || !QFileInfo::exists(QString::fromLocal8Bit(filename))) {
    TRACE(SIMUL, "No term layout config file");
    TRACE(SIMUL, "Using default settings");
    init_default_terminal_layout_config();
    // Set after the defaults are built, so it ends up 0 whatever that call does to it.
    etl.skinflag = 0;
    return 0;
  }
  const QString file = QString::fromLocal8Bit(filename);
  TerminalLayoutConfigurationXmlHandler handler;
  QString problem;
  if (zuk::sim::xml_walk_file(file, handler, &problem) != zuk::sim::XmlWalk::done) {
    TRACE(SIMUL, "Failed to parse term layout config");
    showFileError(file, problem);
    // Failure is 1 here, whereas term_parse_conf gives -1. The skin flag keeps its earlier value,
    // since only a complete walk sets it to 1.
    return 1;
  }
  etl.skinflag = 1;
  return 0;
}

bool TerminalLayoutConfigurationXmlHandler::startElement(const QString& qName, const QXmlStreamAttributes& atts) {
  const QByteArray name = qName.toLocal8Bit();
  if (qName == QLatin1String("termlayout")) {
    // pass_term records that the element has been seen, so a second one is refused wherever it
    // stands.
    if (pass_term) {
      TRACE(SIMUL, "TerminalLayoutConfigurationXmlHandler: Two <termlayout> elements appear in the configuration fil");
      return refuse(QStringLiteral("two <termlayout> elements"));
    }
    pass_term = inside_term = true;
    return true;
  }
  const layout_id_list* element = nullptr;
  for (const layout_id_list& row : layout_elements)
    if (qName == QLatin1String(row.name)) element = &row;
  // Refuses layout elements before termlayout as well as unknown names, and so ensures that
  // element is not null below.
  if (!inside_term || element == nullptr) {
    TRACE(SIMUL, "TerminalLayoutConfigurationXmlHandler: Unexpected element: %s", name.constData());
    return refuse(QStringLiteral("unexpected element %1").arg(qName));
  }
  if (element->getattr(atts) == 0) {
    // Completes the trace getattr has just written, which names the attribute but not the element.
    TRACE(SIMUL, "    in element %s", name.constData());
    return refuse(QStringLiteral("a wrong or missing attribute in element %1 (the trace says which)").arg(qName));
  }
  return true;
}
