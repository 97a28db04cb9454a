/*
 * Reads the terminal identity file into the shared identity record and the model list of etl, and
 * checks the outcome. The XML walk calls the handler, which lists every model element it meets but
 * takes parameter values only until the block of the running model has closed. config_fault then
 * checks the values kept and derives the numeric version. etl.model has to be set before parsing,
 * since it decides which block counts, and check_terminal_model needs the list that parsing
 * leaves.
 */
#include "platforms/simulator/gui/term_config.h"

#include <QFileInfo>
#include <QObject>
#include <QStringList>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platforms/simulator/gui/config_paths.h"
#include "platforms/simulator/gui/window_helpers.h"
#include "platforms/simulator/simulation/eterm_layout.h"
#include "platforms/simulator/simulation/terminal_identity.h"
#include "platforms/simulator/simulation/terminal_models.h"
#include "utils/common/container_of.h"
#include "utils/common/list.h"
#include "utils/common/module_state.h"
#include "utils/tracelog/tracelog.h"

namespace {

using zuk::sim::TerminalIdentity;

// Ties an element name to the identity field it fills. The handler and config_fault both use the
// table below, so a row added there makes its element accepted and at the same time required.
struct id_row {
  const char* name;
  std::optional<std::string> TerminalIdentity::*value;
};

// Element names equal the parameters' names.
constexpr std::array<id_row, 9> id_list{{
    {"model", &TerminalIdentity::model},
    {"serial", &TerminalIdentity::serial},
    {"manufacturer_id", &TerminalIdentity::manufacturer_id},
    {"reference_id", &TerminalIdentity::reference_id},
    {"manufacturing_date", &TerminalIdentity::manufacturing_date},
    {"prk_name", &TerminalIdentity::prk_name},
    {"app_name", &TerminalIdentity::app_name},
    {"program_name", &TerminalIdentity::program_name},
    {"version", &TerminalIdentity::version},
}};

// The room the platform's identity record gives each text; app_name is cut
// to its room where it is used instead.
struct room_row {
  const char* name;
  std::optional<std::string> TerminalIdentity::*value;
  std::size_t room;
};

// The limit is inclusive: a serial of 12 characters passes, one of 13 is refused.
constexpr std::array<room_row, 5> id_room{{
    {"manufacturer_id", &TerminalIdentity::manufacturer_id, 6},
    {"serial", &TerminalIdentity::serial, 12},
    {"reference_id", &TerminalIdentity::reference_id, 16},
    {"program_name", &TerminalIdentity::program_name, 12},
    {"prk_name", &TerminalIdentity::prk_name, 12},
}};

const id_row* find_parameter(const QString& name) {
  // An unknown name gives null, which take_parameter turns into a refusal.
  for (const id_row& row : id_list)
    if (name == QLatin1String(row.name)) return &row;
  return nullptr;
}

void empty_model_list() {
  while (!list_empty(&etl.sim_models_lh)) {
    sim_models* node = ZUK_CONTAINER_OF(etl.sim_models_lh.next, sim_models, joint);
    // Unlinked before it is deleted, because the next round reads the head's next pointer again.
    list_del(&node->joint);
    delete node;
  }
}

void append_model(std::string model) {
  auto* node = new sim_models;
  node->model = std::move(model);
  // Adding at the tail keeps the order of the file, in which the models are later offered.
  list_add_tail(&node->joint, &etl.sim_models_lh);
}

// The nodes come from new, so a reset has to delete them one by one; reinitialising the head would
// leak them.
const zuk::StateReset reset_sim_models{"sim_models", [] { empty_model_list(); }};

// Traces a fault of the identity file; its text, for the user's box.
QString traced(const QString& fault) {
  TRACE(SIMUL, "TerminalConfigurationXmlHandler: %s", fault.toLocal8Bit().constData());
  return fault;
}

// strtoul in base 16 over the whole text; the low 8 bits.
std::optional<unsigned> hex_part(const std::string& text) {
  char* end = nullptr;
  const unsigned long value = std::strtoul(text.c_str(), &end, 16);
  // Parsing must reach the end of the text: "1g" stops at the g and gives nothing. An empty text
  // ends at once and gives 0.
  if (*end != '\0') return std::nullopt;
  return static_cast<unsigned>(value & 0xFF);
}

// What is wrong with the identity read (traced), or nothing.
std::optional<QString> config_fault() {
  TerminalIdentity& id = zuk::sim::terminal_identity();
  for (const id_row& row : id_list) {
    if (!(id.*row.value)) return traced(QStringLiteral("Parameter %1 missed").arg(QLatin1String(row.name)));
  }
  // Dereferencing is valid here and below because the loop above has found each parameter of
  // id_list set.
  const std::string& version = *id.version;
  const std::size_t dot = version.find('.');
  // Refuses both a version without a dot and one that ends in it, such as "3.".
  if (dot == std::string::npos || dot + 1 == version.size())
    return traced(QStringLiteral("Version is incorrect (minor missed)"));
  const std::optional<unsigned> minor = hex_part(version.substr(dot + 1));
  if (!minor) return traced(QStringLiteral("Version is incorrect (minor invalid)"));
  const std::optional<unsigned> major = hex_part(version.substr(0, dot));
  // The zero test also catches an empty major, as in ".5", and one whose low 8 bits are zero, as
  // in "100.1".
  if (!major || *major == 0) return traced(QStringLiteral("Version is incorrect (major invalid)"));
  // The minor goes into the high byte and the major into the low one, both read as hexadecimal:
  // "2.10" gives 0x1002.
  id.version_id = static_cast<std::uint16_t>(*minor << 8 | *major);
  if (id.manufacturing_date->size() != 4) return traced(QStringLiteral("Manufacturing date is too long"));
  // Longer texts would not fit the identity record: refused, never cut.
  for (const room_row& row : id_room) {
    if ((id.*row.value)->size() > row.room)
      return traced(
          QStringLiteral("Parameter %1 is longer than %2 characters").arg(QLatin1String(row.name)).arg(row.room));
  }
  return std::nullopt;
}

}  // namespace

int init_terminal_config() {
  char path[200];
  std::snprintf(path, sizeof path, "%s/%s", zuk::sim::kConfDir, "terminal.xml");
  return term_parse_conf(path);
}

int term_parse_conf(const char* filename) {
  // Done before the file is looked for, so that a missing file leaves an empty list, which
  // check_terminal_model takes as no restriction on the model.
  empty_model_list();
  if (filename == nullptr || !QFileInfo::exists(QString::fromLocal8Bit(filename))) {
    TRACE(SIMUL, "No term config file");
    return 0;
  }
  const QString file = QString::fromLocal8Bit(filename);
  TerminalConfigurationXmlHandler handler;
  QString problem;
  if (zuk::sim::xml_walk_file(file, handler, &problem) != zuk::sim::XmlWalk::done) {
    TRACE(SIMUL, "Failed to parse term config");
    showFileError(file, problem);
    return -1;
  }
  // The values can only be judged after the whole walk, when the running model's block has had its
  // chance to replace those of earlier blocks.
  if (const std::optional<QString> fault = config_fault()) {
    showFileError(file, QStringLiteral("the block of model %1: %2").arg(etl.model).arg(*fault));
    return -1;
  }
  return 0;
}

// Shows no box, unlike term_parse_conf, but on success it also sets version_id anew.
int validate_config() { return config_fault() ? -1 : 0; }

int check_terminal_model() {
  const std::string running = std::to_string(etl.model);
  QStringList offered;
  // An empty list means that no identity file restricts the choice, so the model starts out as
  // listed.
  bool listed = list_empty(&etl.sim_models_lh);
  for (const list_head* p = etl.sim_models_lh.next; p != &etl.sim_models_lh; p = p->next) {
    const layout_text& model = ZUK_CONTAINER_OF(p, sim_models, joint)->model;
    // Entries without a value, or with a model the simulator does not know, are neither offered
    // nor able to match.
    if (!model || model2pterm(std::atoi(model->c_str())) == nullptr) continue;
    offered << QString::fromStdString(*model);
    // Compares texts, not numbers: an entry "0820" would not match a running model 820.
    if (*model == running) listed = true;
  }
  // The second test matters for the empty list, where the loop has checked nothing.
  if (listed && model2pterm(etl.model) != nullptr) return 0;
  TRACE(SIMUL, "The model %s is not simulated", running.c_str());
  char settings[64];
  std::snprintf(settings, sizeof settings, "%s/%s", zuk::sim::kConfDir, "cv.xml");
  showError(QObject::tr("The model %1 is not one the simulator offers.\nModels offered: %2.\n"
                        "Correct the value of the model element in %3.")
                .arg(QString::fromStdString(running), offered.isEmpty() ? QObject::tr("none") : offered.join(", "),
                     QString::fromLatin1(settings)));
  return -1;
}

bool TerminalConfigurationXmlHandler::startElement(const QString& qName, const QXmlStreamAttributes& atts) {
  const QByteArray name = qName.toLocal8Bit();
  if (qName == QLatin1String("terminal")) {
    inside_terminal = true;
    return true;
  }
  if (!inside_terminal)
    return refuse(traced(QStringLiteral("Unexpected root element: %1").arg(qName)));
  if (qName == QLatin1String("model")) {
    // A nested model element is traced but not refused; it is handled like any other.
    if (inside_model)
      TRACE(SIMUL, "TerminalConfigurationXmlHandler: Unexpected element: %s inside another %s", name.constData(),
            "model");
    inside_model = true;
    for (const QXmlStreamAttribute& att : atts) {
      if (att.qualifiedName() != QLatin1String("value"))
        return refuse(traced(QStringLiteral("Unexpected attribute: %1").arg(att.qualifiedName())));
      // Happens for blocks after the running model's too, so the list covers the whole file.
      append_model(att.value().toLatin1().toStdString());
    }
    return take_parameter(qName, atts);
  }
  if (!inside_model)
    return refuse(traced(QStringLiteral("Expected <model> element instead of %1").arg(qName)));
  return take_parameter(qName, atts);
}

bool TerminalConfigurationXmlHandler::take_parameter(const QString& qName, const QXmlStreamAttributes& atts) {
  const id_row* row = find_parameter(qName);
  if (row == nullptr)
    return refuse(traced(QStringLiteral("Unexpected element: %1").arg(qName)));
  // Refers straight into the shared identity, so a block read later overwrites the values of an
  // earlier one until current_model_passed stops it.
  std::optional<std::string>& parameter = zuk::sim::terminal_identity().*row->value;
  for (const QXmlStreamAttribute& att : atts) {
    if (att.qualifiedName() != QLatin1String("value"))
      return refuse(traced(QStringLiteral("Unexpected attribute: %1").arg(att.qualifiedName())));
    // After the running model's block, values are neither kept nor checked.
    if (current_model_passed) continue;
    parameter = att.value().toLatin1().toStdString();
    if (parameter->empty())
      return refuse(traced(QStringLiteral("Value is empty for %1").arg(qName)));
  }
  return true;
}

bool TerminalConfigurationXmlHandler::endElement(const QString& qName) {
  if (qName != QLatin1String("model")) return true;
  // From here until the next model element, a parameter element is refused.
  inside_model = false;
  if (!current_model_passed) {
    const std::string running = std::to_string(etl.model);
    const std::optional<std::string>& model = zuk::sim::terminal_identity().model;
    // Compared at the closing tag and not at the opening one, so that the parameters inside the
    // matching block are still taken. Once set, the flag stays set, and the first matching block
    // counts.
    if (model && *model == running) current_model_passed = true;
  }
  return true;
}
