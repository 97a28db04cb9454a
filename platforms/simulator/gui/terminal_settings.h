// The simulator settings "common/cv.xml": the model it simulates and where
// the user left its windows. Read whole when made; written back, with every
// registered window's position, when destroyed.
#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <exception>
#include <set>
#include <utility>

class WidgetSettings;

class TerminalSettings {
 public:
  // A missing or unreadable file gives the replacement document; never
  // fails. A file that is read but not well-formed is moved aside as
  // "<filename>.bad" (the user is told in the trace and a box), so that the
  // default written at exit does not replace it.
  explicit TerminalSettings(const char* filename);
  TerminalSettings(const TerminalSettings&) = delete;
  TerminalSettings& operator=(const TerminalSettings&) = delete;
  // Saves every registered window's position and writes the file; a file
  // that cannot be written is silently not saved.
  ~TerminalSettings();

  // Elements of the document (null when absent); changes made through them
  // land in the document.
  QDomElement GetTerminalSettings() const { return m_terminal; }
  QDomElement GetPrinterSettings() const { return m_printer; }
  QDomElement GetEMVCardEjectSettings() const { return m_emv_ej; }
  QDomElement GetSimModelSettings() const { return m_model; }

  // Registers a window for saving; once per window.
  void AddToSaveCollection(WidgetSettings* pCandidate);

  // autoclose of widgets, absent meaning true; stored back as "true"/"false".
  bool GetAutoCloseFlag();

  // The document that replaces an unreadable file.
  void XSettings();

  class Exception : public std::exception {};
  // Read, but not well-formed: where and why.
  class Damaged : public Exception {
   public:
    explicit Damaged(QString reason) : why(std::move(reason)) {}
    QString why;
  };

  static constexpr char m_cpRootNode[] = "cv";
  static constexpr char m_cpWindowsNode[] = "widgets";
  static constexpr char m_cpTerminalNode[] = "Terminal";
  static constexpr char m_cpPrinterNode[] = "Printer";
  static constexpr char m_cpEMVCardsEjectNode[] = "EMV_Cards_Eject";
  static constexpr char m_cpAutoClose[] = "autoclose";
  static constexpr char m_cpSimModel[] = "model";

 private:
  void read();

  std::set<WidgetSettings*> m_subWindows;
  QDomDocument m_doc;
  QDomElement m_root, m_widgets, m_printer, m_terminal, m_emv_ej, m_model;
  QString m_pFileName;
};

// The running simulator's settings; null once destroyed before a restart.
extern TerminalSettings* psettings;
