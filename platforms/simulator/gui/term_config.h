// The terminal identity file "common/terminal.xml": per model block, the
// identity the platform's identification services report, and the list of
// models the model switch offers.
#pragma once

#include <QString>
#include <QXmlStreamAttributes>

#include "platforms/simulator/gui/xml_event_reader.h"

// Reads "common/terminal.xml"; the result of term_parse_conf.
int init_terminal_config();

// 0 when read and valid, or when the file is missing (nothing set, empty
// model list); -1 for an unreadable file (traced and shown) or invalid
// values (traced).
int term_parse_conf(const char* filename);

// 0 when every parameter is set and well-formed, else -1 (traced).
int validate_config();

// 0 when the running model (etl.model, from the settings) is one the
// simulator can simulate and the identity file offers (any such model when
// there is no identity file); else -1, after an error box that names the
// model, the models offered and the file to correct.
int check_terminal_model();

class TerminalConfigurationXmlHandler : public zuk::sim::XmlEventHandler {
 public:
  bool startElement(const QString& qName, const QXmlStreamAttributes& atts) override;
  bool endElement(const QString& qName) override;

 private:
  // Takes the attributes of a parameter element (the model element too).
  bool take_parameter(const QString& qName, const QXmlStreamAttributes& atts);

  bool inside_model = false;
  bool inside_terminal = false;
  bool current_model_passed = false;  // the running model's block has closed
};
