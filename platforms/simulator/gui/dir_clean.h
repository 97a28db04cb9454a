// The clean list "common/killlist.xml": the files, links and directories to
// delete so that the simulated terminal starts clean.
#pragma once

#include <QString>
#include <QXmlStreamAttributes>

#include "platforms/simulator/gui/xml_event_reader.h"

// 0 when the whole list was read and every entry deleted, -1 otherwise
// (the entries before a failure stay deleted).
int clean_dir(const char* path);

// True when nothing is left at path: a file or link (the link itself) is
// removed, a directory with all it holds.
bool DeleteEntry(const char* path);

class DirCleanXmlHandler : public zuk::sim::XmlEventHandler {
 public:
  // What deletes one entry; the fuzzer records instead.
  using Deleter = bool (*)(const char* path, void* context);

  DirCleanXmlHandler();
  DirCleanXmlHandler(Deleter deleter, void* context);

  bool startElement(const QString& qName, const QXmlStreamAttributes& atts) override;
  bool endElement(const QString& qName) override;

 private:
  bool inside_killlist = false;
  Deleter deleter_;
  void* context_;
};
