/*
 * Loads the settings document into memory, lends out its elements for reading and change, and
 * writes the whole document back on destruction. When reading fails, XSettings builds a default
 * tree, so the element lookups find a document either way. Windows register themselves and put
 * their positions into the tree just before it is saved. The object holds bare pointers to them,
 * so they must still exist when it is destroyed.
 */
#include "platforms/simulator/gui/terminal_settings.h"

#include <QFile>
#include <QObject>
#include <QTextStream>

#include "platforms/simulator/gui/widget_settings.h"
#include "platforms/simulator/gui/window_helpers.h"
#include "utils/tracelog/tracelog.h"

TerminalSettings* psettings = nullptr;

namespace {

// The user's settings are not overwritten by the default at exit: the
// damaged file moves aside (over an older copy), and the user is told where.
void keep_damaged(const QString& file, const QString& why) {
  const QString kept = file + QStringLiteral(".bad");
  // QFile::rename does not overwrite an existing file, so an older copy has to go first.
  QFile::remove(kept);
  const bool moved = QFile::rename(file, kept);
  TRACE(SIMUL, "TerminalSettings: %s is damaged (%s)%s%s", file.toLocal8Bit().constData(),
        why.toLocal8Bit().constData(), moved ? "; kept as " : "; cannot be kept",
        moved ? kept.toLocal8Bit().constData() : "");
  showWarning(moved ? QObject::tr("The settings file %1 is damaged (%2).\nIt is kept as %3; the default settings "
                                  "are used.")
                          .arg(file, why, kept)
                    : QObject::tr("The settings file %1 is damaged (%2).\nThe default settings are used, and "
                                  "written over it at exit.")
                          .arg(file, why));
}

}  // namespace

TerminalSettings::TerminalSettings(const char* filename)
    : m_pFileName(filename != nullptr ? QString::fromLocal8Bit(filename) : QString()) {
  // Damaged derives from Exception, so its handler must come first. A file that cannot be opened
  // has nothing to keep and goes straight to the default.
  try {
    read();
  } catch (const Damaged& damaged) {
    TRACE(SIMUL, "TerminalSettings: exception");
    keep_damaged(m_pFileName, damaged.why);
    XSettings();
  } catch (const Exception&) {
    TRACE(SIMUL, "TerminalSettings: exception");
    XSettings();
  }
  // The lookups wait until the document is final, because a QDomElement refers to the tree it was
  // taken from.
  m_root = m_doc.documentElement();
  m_model = m_root.firstChildElement(QLatin1String(m_cpSimModel));
  m_widgets = m_root.firstChildElement(QLatin1String(m_cpWindowsNode));
  // If a tag is repeated, the last one wins. Unknown tags are skipped here but stay in the
  // document and are saved again.
  for (QDomElement child = m_widgets.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
    const QString name = child.tagName();
    if (name == QLatin1String(m_cpTerminalNode))
      m_terminal = child;
    else if (name == QLatin1String(m_cpPrinterNode))
      m_printer = child;
    else if (name == QLatin1String(m_cpEMVCardsEjectNode))
      m_emv_ej = child;
  }
}

void TerminalSettings::read() {
  QFile file(m_pFileName);
  if (!file.open(QIODevice::ReadOnly)) throw Exception();
  QString message;
  int line = 0;
  int column = 0;
  const bool parsed = m_doc.setContent(&file, &message, &line, &column);
  file.close();
  if (!parsed) throw Damaged(QStringLiteral("line %1, column %2: %3").arg(line).arg(column).arg(message));
}

TerminalSettings::~TerminalSettings() {
  for (WidgetSettings* window : m_subWindows) window->SaveWindowSettings();
  QFile file(m_pFileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  QTextStream out(&file);
  m_doc.save(out, 1);
}

void TerminalSettings::AddToSaveCollection(WidgetSettings* pCandidate) { m_subWindows.insert(pCandidate); }

bool TerminalSettings::GetAutoCloseFlag() {
  const QString name = QLatin1String(m_cpAutoClose);
  // Only the word true counts, in any case: "TRUE" gives true and is stored as "true", while "1"
  // gives false and is stored as "false".
  const bool flag = !m_widgets.hasAttribute(name) || m_widgets.attribute(name).toLower() == QLatin1String("true");
  m_widgets.setAttribute(name, flag ? QStringLiteral("true") : QStringLiteral("false"));
  return flag;
}

void TerminalSettings::XSettings() {
  // A fresh document drops whatever a failed parse left behind. The new elements carry no
  // attributes, so readers fall back to their own defaults; the cached elements are not renewed
  // here.
  m_doc = QDomDocument();
  QDomElement root = m_doc.createElement(QLatin1String(m_cpRootNode));
  m_doc.appendChild(root);
  QDomElement widgets = m_doc.createElement(QLatin1String(m_cpWindowsNode));
  root.appendChild(widgets);
  for (const char* name : {m_cpTerminalNode, m_cpPrinterNode, m_cpEMVCardsEjectNode})
    widgets.appendChild(m_doc.createElement(QLatin1String(name)));
  root.appendChild(m_doc.createElement(QLatin1String(m_cpSimModel)));
}
