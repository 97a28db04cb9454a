/*
 * Deletes what an XML kill list names. clean_dir walks the file with a DirCleanXmlHandler, which
 * passes the value of each direntry inside killlist to its deleter; by default that leads to
 * DeleteEntry. Deletion goes on while the list is being read, so a fault further down does not
 * undo it, and a failed deletion makes clean_dir return -1.
 */
#include "platforms/simulator/gui/dir_clean.h"

#include <QDir>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

#include "platforms/simulator/gui/window_helpers.h"
#include "utils/tracelog/tracelog.h"

namespace {

bool delete_for_real(const char* path, void*) { return DeleteEntry(path); }

}  // namespace

int clean_dir(const char* path) {
  // A missing list is a failure here, not an empty list.
  if (path == nullptr || !QFileInfo::exists(QString::fromLocal8Bit(path))) {
    TRACE(SIMUL, "No kill list file found. Aborting dir cleaning");
    return -1;
  }
  DirCleanXmlHandler handler;
  if (zuk::sim::xml_walk_file(QString::fromLocal8Bit(path), handler) != zuk::sim::XmlWalk::done) {
    TRACE(SIMUL, "Failed to parse kill list file");
    return -1;
  }
  return 0;
}

bool DeleteEntry(const char* path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The link itself, never what it points to.
  const fs::file_status status = fs::symlink_status(path, ec);
  // An entry already gone counts as deleted, so the same list can be run again.
  if (status.type() == fs::file_type::not_found) return true;
  if (fs::is_regular_file(status) || fs::is_symlink(status)) {
    // A read-only file is protected, as the directory removal treats it.
    const bool read_only =
        fs::is_regular_file(status) && (status.permissions() & fs::perms::owner_write) == fs::perms::none;
    if (read_only || !fs::remove(path, ec)) {
      TRACE(SIMUL, "Can't remove %s file!", path);
      return false;
    }
    return true;
  }
  if (fs::is_directory(status)) {
    if (!QT_rmdir(QDir(QString::fromLocal8Bit(path)).absolutePath(), true)) {
      TRACE(SIMUL, "Can't remove %s directory!", path);
      return false;
    }
    return true;
  }
  // Reached also when symlink_status failed, as the type is then none; sockets and devices end
  // here too.
  TRACE(SIMUL, "Entry %s is not symlink, file or dir", path);
  return false;
}

DirCleanXmlHandler::DirCleanXmlHandler() : DirCleanXmlHandler(delete_for_real, nullptr) {}

DirCleanXmlHandler::DirCleanXmlHandler(Deleter deleter, void* context) : deleter_(deleter), context_(context) {}

bool DirCleanXmlHandler::startElement(const QString& qName, const QXmlStreamAttributes& atts) {
  const QByteArray name = qName.toLocal8Bit();
  if (qName == QLatin1String("killlist")) {
    inside_killlist = true;
    return true;
  }
  // The flag is unset before killlist opens and again after it closes, so another root element is
  // refused.
  if (!inside_killlist) {
    TRACE(SIMUL, "DirCleanXmlHandler: Unexpected root element: %s", name.constData());
    return false;
  }
  // Other elements inside killlist are passed over, and a direntry without attributes deletes
  // nothing and is no error.
  if (qName != QLatin1String("direntry")) return true;
  for (const QXmlStreamAttribute& att : atts) {
    if (att.name() != QLatin1String("value")) {
      TRACE(SIMUL, "DirCleanXmlHandler: Unexpected attribute: %s", att.name().toLocal8Bit().constData());
      return false;
    }
    const QByteArray value = att.value().toLocal8Bit();
    if (value.isEmpty()) {
      TRACE(SIMUL, "DirCleanXmlHandler: Value is empty for %s", name.constData());
      return false;
    }
    if (!deleter_(value.constData(), context_)) {
      TRACE(SIMUL, "DirCleanXmlHandler: Can't delete entry %s", value.constData());
      return false;
    }
  }
  return true;
}

bool DirCleanXmlHandler::endElement(const QString& qName) {
  if (qName == QLatin1String("killlist")) inside_killlist = false;
  return true;
}
