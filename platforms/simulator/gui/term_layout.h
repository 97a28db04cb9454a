// The terminal layout file "skins/<model>layout.xml": positions, sizes, skin
// images, labels, shortcuts and key codes of the terminal window, its keys
// and function buttons, the printer window and the device dialogs, read into
// the layout record etl. Without the file the built-in layout is used.
#pragma once

#include <QString>
#include <QXmlStreamAttributes>

#include "platforms/simulator/gui/xml_event_reader.h"
#include "platforms/simulator/simulation/eterm_layout.h"

// Reads the running model's layout file; the result of term_layout_parse_conf.
int init_terminal_layout_config();

// 0 when the file was read (skinflag 1) or is missing (built-in layout,
// skinflag 0); 1 when reading it failed (traced and shown).
int term_layout_parse_conf(const char* filename);

// Fills etl with the built-in layout for the model init_hmi chose; the
// caller has emptied the layout lists.
void init_default_terminal_layout_config();

// Unlinks every key, function button, dialog body and dialog button, and
// frees those the file made (the built-in ones are static).
void empty_layout_lists();

class TerminalLayoutConfigurationXmlHandler : public zuk::sim::XmlEventHandler {
 public:
  bool startElement(const QString& qName, const QXmlStreamAttributes& atts) override;

 private:
  bool inside_term = false;
  bool pass_term = false;
};
