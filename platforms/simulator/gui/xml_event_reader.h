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
  // The document is not well-formed: traces where and why ("XML error at
  // line %lld, column %lld: %s"). The walk fails whatever it answers.
  virtual bool fatalError(qint64 line, qint64 column, const QString& message);

  // Why the handler refused the document, for the user; empty when it did
  // not say.
  const QString& refusal() const { return refusal_; }

 protected:
  // Keeps why the document is refused; false, which stops the walk.
  bool refuse(const QString& why) {
    refusal_ = why;
    return false;
  }

 private:
  QString refusal_;
};

enum class XmlWalk {
  done,     // the whole document was read and every callback accepted
  refused,  // a callback returned false
  broken,   // not well-formed (traced with its line and column), or unreadable
};

// Walks a document held in memory. When it fails and `problem` is given,
// that receives why, for the user: where and why the document is not
// well-formed ("line 3, column 7: ..."), or the handler's refusal.
XmlWalk xml_walk(const QByteArray& document, XmlEventHandler& handler, QString* problem = nullptr);

// Walks the file at path; a file that cannot be opened counts as broken.
XmlWalk xml_walk_file(const QString& path, XmlEventHandler& handler, QString* problem = nullptr);

}  // namespace zuk::sim
