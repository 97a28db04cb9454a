#include "platforms/simulator/gui/term_config.h"

#include <QFileInfo>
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
#include "utils/common/container_of.h"
#include "utils/common/list.h"
#include "utils/common/module_state.h"
#include "utils/tracelog/tracelog.h"

namespace {

using zuk::sim::TerminalIdentity;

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

constexpr std::array<room_row, 5> id_room{{
    {"manufacturer_id", &TerminalIdentity::manufacturer_id, 6},
    {"serial", &TerminalIdentity::serial, 12},
    {"reference_id", &TerminalIdentity::reference_id, 16},
    {"program_name", &TerminalIdentity::program_name, 12},
    {"prk_name", &TerminalIdentity::prk_name, 12},
}};

const id_row* find_parameter(const QString& name) {
  for (const id_row& row : id_list)
    if (name == QLatin1String(row.name)) return &row;
  return nullptr;
}

void empty_model_list() {
  while (!list_empty(&etl.sim_models_lh)) {
    sim_models* node = ZUK_CONTAINER_OF(etl.sim_models_lh.next, sim_models, joint);
    list_del(&node->joint);
    delete node;
  }
}

void append_model(std::string model) {
  auto* node = new sim_models;
  node->model = std::move(model);
  list_add_tail(&node->joint, &etl.sim_models_lh);
}

const zuk::StateReset reset_sim_models{"sim_models", [] { empty_model_list(); }};

// strtoul in base 16 over the whole text; the low 8 bits.
std::optional<unsigned> hex_part(const std::string& text) {
  char* end = nullptr;
  const unsigned long value = std::strtoul(text.c_str(), &end, 16);
  if (*end != '\0') return std::nullopt;
  return static_cast<unsigned>(value & 0xFF);
}

}  // namespace

int init_terminal_config() {
  char path[200];
  std::snprintf(path, sizeof path, "%s/%s", zuk::sim::kConfDir, "terminal.xml");
  return term_parse_conf(path);
}

int term_parse_conf(const char* filename) {
  empty_model_list();
  if (filename == nullptr || !QFileInfo::exists(QString::fromLocal8Bit(filename))) {
    TRACE(SIMUL, "No term config file");
    return 0;
  }
  TerminalConfigurationXmlHandler handler;
  if (zuk::sim::xml_walk_file(QString::fromLocal8Bit(filename), handler) != zuk::sim::XmlWalk::done) {
    TRACE(SIMUL, "Failed to parse term config");
    showError(QStringLiteral("Failed to parse term config"));
    return -1;
  }
  return validate_config();
}

int validate_config() {
  TerminalIdentity& id = zuk::sim::terminal_identity();
  for (const id_row& row : id_list) {
    if (!(id.*row.value)) {
      TRACE(SIMUL, "TerminalConfigurationXmlHandler: Parameter %s missed", row.name);
      return -1;
    }
  }
  const std::string& version = *id.version;
  const std::size_t dot = version.find('.');
  if (dot == std::string::npos || dot + 1 == version.size()) {
    TRACE(SIMUL, "TerminalConfigurationXmlHandler: Version is incorrect (minor missed)");
    return -1;
  }
  const std::optional<unsigned> minor = hex_part(version.substr(dot + 1));
  if (!minor) {
    TRACE(SIMUL, "TerminalConfigurationXmlHandler: Version is incorrect (minor invalid)");
    return -1;
  }
  const std::optional<unsigned> major = hex_part(version.substr(0, dot));
  if (!major || *major == 0) {
    TRACE(SIMUL, "TerminalConfigurationXmlHandler: Version is incorrect (major invalid)");
    return -1;
  }
  id.version_id = static_cast<std::uint16_t>(*minor << 8 | *major);
  if (id.manufacturing_date->size() != 4) {
    TRACE(SIMUL, "TerminalConfigurationXmlHandler: Manufacturing date is too long");
    return -1;
  }
  // Longer texts would not fit the identity record: refused, never cut.
  for (const room_row& row : id_room) {
    if ((id.*row.value)->size() > row.room) {
      TRACE(SIMUL, "TerminalConfigurationXmlHandler: Parameter %s is longer than %zu characters", row.name, row.room);
      return -1;
    }
  }
  return 0;
}

bool TerminalConfigurationXmlHandler::startElement(const QString& qName, const QXmlStreamAttributes& atts) {
  const QByteArray name = qName.toLocal8Bit();
  if (qName == QLatin1String("terminal")) {
    inside_terminal = true;
    return true;
  }
  if (!inside_terminal) {
    TRACE(SIMUL, "TerminalConfigurationXmlHandler: Unexpected root element: %s", name.constData());
    return false;
  }
  if (qName == QLatin1String("model")) {
    if (inside_model)
      TRACE(SIMUL, "TerminalConfigurationXmlHandler: Unexpected element: %s inside another %s", name.constData(),
            "model");
    inside_model = true;
    for (const QXmlStreamAttribute& att : atts) {
      if (att.qualifiedName() != QLatin1String("value")) {
        TRACE(SIMUL, "TerminalConfigurationXmlHandler: Unexpected attribute: %s",
              att.qualifiedName().toLocal8Bit().constData());
        return false;
      }
      append_model(att.value().toLatin1().toStdString());
    }
    return take_parameter(qName, atts);
  }
  if (!inside_model) {
    TRACE(SIMUL, "TerminalConfigurationXmlHandler: Expected <model> element instead of %s", name.constData());
    return false;
  }
  return take_parameter(qName, atts);
}

bool TerminalConfigurationXmlHandler::take_parameter(const QString& qName, const QXmlStreamAttributes& atts) {
  const QByteArray name = qName.toLocal8Bit();
  const id_row* row = find_parameter(qName);
  if (row == nullptr) {
    TRACE(SIMUL, "TerminalConfigurationXmlHandler: Unexpected element: %s", name.constData());
    return false;
  }
  std::optional<std::string>& parameter = zuk::sim::terminal_identity().*row->value;
  for (const QXmlStreamAttribute& att : atts) {
    if (att.qualifiedName() != QLatin1String("value")) {
      TRACE(SIMUL, "TerminalConfigurationXmlHandler: Unexpected attribute: %s",
            att.qualifiedName().toLocal8Bit().constData());
      return false;
    }
    // After the running model's block, values are neither kept nor checked.
    if (current_model_passed) continue;
    parameter = att.value().toLatin1().toStdString();
    if (parameter->empty()) {
      TRACE(SIMUL, "TerminalConfigurationXmlHandler: Value is empty for %s", name.constData());
      return false;
    }
  }
  return true;
}

bool TerminalConfigurationXmlHandler::endElement(const QString& qName) {
  if (qName != QLatin1String("model")) return true;
  inside_model = false;
  if (!current_model_passed) {
    const std::string running = std::to_string(etl.model);
    const std::optional<std::string>& model = zuk::sim::terminal_identity().model;
    if (model && *model == running) current_model_passed = true;
  }
  return true;
}
