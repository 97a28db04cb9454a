// The one event-driven XML driver of the simulator's configuration readers:
// it walks a document with QXmlStreamReader and hands each start tag (with
// its attributes in document order), end tag and text run to a handler.
// A handler that refuses stops the walk.
#pragma once

#include <QByteArray>
#include <QString>
#include <QXmlStreamAttributes>

namespace zuk::sim {

class XmlEventHandler {
 public:
  XmlEventHandler() = default;
  XmlEventHandler(const XmlEventHandler&) = delete;
  XmlEventHandler& operator=(const XmlEventHandler&) = delete;
  virtual ~XmlEventHandler() = default;

  // Returning false stops the walk, which then counts as failed.
  virtual bool startElement(const QString& qName, const QXmlStreamAttributes& atts) = 0;
  virtual bool endElement(const QString& /*qName*/) { return true; }
  virtual bool characters(const QString& /*text*/) { return true; }
};

enum class XmlWalk {
  done,     // the whole document was read and every callback accepted
  refused,  // a callback returned false
  broken,   // not well-formed (traced with its line and column), or unreadable
};

// Walks a document held in memory.
XmlWalk xml_walk(const QByteArray& document, XmlEventHandler& handler);

// Walks the file at path; a file that cannot be opened counts as broken.
XmlWalk xml_walk_file(const QString& path, XmlEventHandler& handler);

}  // namespace zuk::sim
