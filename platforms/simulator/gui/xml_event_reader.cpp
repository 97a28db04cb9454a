/*
 * Pulls tokens from a QXmlStreamReader and turns them into handler callbacks until the document
 * ends, a callback refuses or the reader meets an error. The memory and file entry points share
 * walk() and differ only in where the reader gets its input. The result tells a refusal from a
 * broken document.
 */
#include "platforms/simulator/gui/xml_event_reader.h"

#include <QFile>
#include <QXmlStreamReader>

#include "utils/tracelog/tracelog.h"

namespace zuk::sim {

bool XmlEventHandler::fatalError(qint64 line, qint64 column, const QString& message) {
  TRACE(SIMUL, "XML error at line %lld, column %lld: %s", static_cast<long long>(line), static_cast<long long>(column),
        message.toLocal8Bit().constData());
  return false;
}

namespace {

XmlWalk walk(QXmlStreamReader& reader, XmlEventHandler& handler, QString* problem) {
  // atEnd() also turns true after a reader error, so malformed input leaves the loop and is told
  // apart by hasError() below. Callbacks made before the error are not undone.
  while (!reader.atEnd()) {
    bool accepted = true;
    switch (reader.readNext()) {
      case QXmlStreamReader::StartElement:
        accepted = handler.startElement(reader.qualifiedName().toString(), reader.attributes());
        break;
      case QXmlStreamReader::EndElement:
        accepted = handler.endElement(reader.qualifiedName().toString());
        break;
      case QXmlStreamReader::Characters:
        // Whitespace between tags arrives here too.
        accepted = handler.characters(reader.text().toString());
        break;
      default:
        break;
    }
    if (!accepted) {
      if (problem != nullptr) *problem = handler.refusal();
      return XmlWalk::refused;
    }
  }
  if (reader.hasError()) {
    handler.fatalError(reader.lineNumber(), reader.columnNumber(), reader.errorString());
    if (problem != nullptr)
      *problem = QStringLiteral("line %1, column %2: %3")
                     .arg(reader.lineNumber())
                     .arg(reader.columnNumber())
                     .arg(reader.errorString());
    return XmlWalk::broken;
  }
  return XmlWalk::done;
}

}  // namespace

XmlWalk xml_walk(const QByteArray& document, XmlEventHandler& handler, QString* problem) {
  QXmlStreamReader reader(document);
  return walk(reader, handler, problem);
}

XmlWalk xml_walk_file(const QString& path, XmlEventHandler& handler, QString* problem) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    TRACE(SIMUL, "XML error: cannot read %s", path.toLocal8Bit().constData());
    if (problem != nullptr) *problem = QStringLiteral("it cannot be read (%1)").arg(file.errorString());
    return XmlWalk::broken;
  }
  // The reader pulls from the file as it walks, so file must outlive it.
  QXmlStreamReader reader(&file);
  return walk(reader, handler, problem);
}

}  // namespace zuk::sim
