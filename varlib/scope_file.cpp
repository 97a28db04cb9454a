// Saving and loading a scope: one file per persistence class.
#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "platforms/terminal/filemngt/file_op.h"
#include "utils/files/file_io.h"
#include "utils/files/rfile.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/builtin_ops.h"
#include "varlib/builtin_vars.h"
#include "varlib/card_data.h"
#include "varlib/var_db_file.h"
#include "varlib/var_file_format.h"
#include "varlib/var_files.h"
#include "varlib/var_ops.h"
#include "varlib/varlib.h"
#include "varlib/varlib_glob.h"

namespace {

using namespace varlib_file;

struct class_file {
  uint16_t var_class;
  char letter;
};

// Saved and loaded in this order: a volatile record beats a persistent one of
// the same name, and both beat a transaction-data one.
constexpr class_file kClassFiles[] = {
    {VAR_CLASS_VOLATILE, 'v'},
    {VAR_CLASS_PERSISTENT, 'n'},
    {VAR_CLASS_TXN, 't'},
};

// The class whose file holds the variable: its own, but the unique-id
// counter's is always the persistent file, so that storing the counter,
// which happens about every 200 ids, writes no volatile or transaction-data
// value (card data among them) to the disk.
uint16_t file_class(const tml_var& var) {
  return var.op == &builtin_unique_id_ops ? VAR_CLASS_PERSISTENT : var.var_class();
}

std::string_view formatter_of(const tml_var& var) {
  return var.formatter ? std::string_view{*var.formatter} : std::string_view{};
}

// The value of a record: what the variable's save writes, but a card-data
// variable's is always its empty value.
int save_value(tml_var* var, std::span<uint8_t> out) {
  return varlib_is_card_data(*var) ? varlib_card_data_save(*var, out) : var->op->var_save(var, out);
}

// Size of the file of one class: header and count, then every record.
int class_file_size(tml_scope* scope, uint16_t var_class) {
  std::size_t size = kFirstRecordOffset;
  for (auto& [name, var] : scope->vars) {
    if (file_class(*var) != var_class) continue;
    const int value_size = save_value(var.get(), {});
    if (value_size < 0) return value_size;
    size += kRecordFixed + var->name.size() + 1 + formatter_of(*var).size() + 1 + value_size;
  }
  return static_cast<int>(size);
}

// The file of one class, without its version and CRC (stamped when written).
// The undo copies of the saved variables are dropped on the way.
zuk::Result<std::vector<uint8_t>> build_class_file(tml_scope* scope, uint16_t var_class) {
  const int size = class_file_size(scope, var_class);
  if (size < 0) return zuk::Error{size};
  std::vector<uint8_t> buf;
  try {
    buf.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    return zuk::Error{VARLIB_ERR_MEMORY};
  }

  Writer out(buf, kFirstRecordOffset);
  uint16_t count = 0;
  std::size_t last_record = 0;
  for (auto& [name, var] : scope->vars) {
    if (file_class(*var) != var_class) continue;
    const std::size_t record = out.pos();
    if (!out.skip(kNextSize) || !out.put8(static_cast<uint8_t>(var->type)) || !out.put16(var->attr) ||
        !out.put_text(var->name) || !out.put_text(formatter_of(*var)))
      return zuk::Error{VARLIB_ERR_FILE_WRITE};
    if (const int rc = var->op->var_commit(var.get()); rc < 0) return zuk::Error{rc};
    const int value_size = save_value(var.get(), out.rest());
    if (value_size < 0) return zuk::Error{value_size};
    if (!out.skip(static_cast<std::size_t>(value_size))) return zuk::Error{VARLIB_ERR_FILE_WRITE};
    zuk::le::write32(buf, record, static_cast<uint32_t>(out.pos()));
    last_record = record;
    ++count;
  }
  // A value that changed its size between the passes.
  if (out.pos() != buf.size()) return zuk::Error{VARLIB_ERR_FILE_WRITE};
  if (count != 0) zuk::le::write32(buf, last_record, 0);
  zuk::le::write16(buf, kCountOffset, count);
  return buf;
}

// The pending-save marker of a scope: while it exists, the scratch copies of
// the scope's files are complete and belong together.
int marker_path(uint16_t id, char (&path)[VARLIB_PATH_SIZE]) {
  return varlib_scope_file_path(id, VARLIB_PENDING_SAVE_LETTER, path);
}

// Puts every staged file of the scope in place, then drops the marker.
// Repeating it after a cut finishes the same work.
int finish_pending_save(uint16_t id) {
  char marker[VARLIB_PATH_SIZE];
  if (const int rc = marker_path(id, marker); rc < 0) return rc;
  if (FileOpFileExist(marker) != 1) return 0;
  for (const class_file& cf : kClassFiles) {
    char path[VARLIB_PATH_SIZE];
    if (const int rc = varlib_scope_file_path(id, cf.letter, path); rc < 0) return rc;
    const int rc = rfile_commit_write(path);
    if (rc < 0 && rc != FILEOP_ERR_PATH_NOT_FOUND) return VARLIB_ERR_FILE_WRITE;  // already in place
  }
  return FileOpFileRemove(marker) < 0 ? VARLIB_ERR_FILE_WRITE : 0;
}

// A scratch copy that no pending save owns is what a cut write left: never
// read, and possibly of an older store that wrote card data, it goes.
void remove_leftover_scratch(uint16_t id) {
  for (const class_file& cf : kClassFiles) {
    char path[VARLIB_PATH_SIZE];
    if (varlib_scope_file_path(id, cf.letter, path) < 0) return;
    (void)rfile_drop_scratch(path);
  }
}

// Several files of one scope change together: all are staged first, the
// marker makes the set final, and only then are they put in place, so that
// a cut leaves the old files or (finished on the next load) the new ones.
int write_classes(tml_scope* scope, int classes) {
  const uint16_t id = scope->item_serv->id;
  // A set always holds every class, so that no scratch copy left by an
  // earlier cut can join it.
  if ((classes & (classes - 1) & VAR_CLASS_ALL) != 0) classes = VAR_CLASS_ALL;
  std::vector<const class_file*> chosen;
  for (const class_file& cf : kClassFiles)
    if ((classes & cf.var_class) != 0) chosen.push_back(&cf);

  for (const class_file* cf : chosen) {
    auto buf = build_class_file(scope, cf->var_class);
    if (!buf) return buf.error();
    char path[VARLIB_PATH_SIZE];
    if (const int rc = varlib_scope_file_path(id, cf->letter, path); rc < 0) return rc;
    const int rc = chosen.size() == 1 ? varlib_save_file(path, *buf) : varlib_stage_file(path, *buf);
    if (rc < 0) return rc;
  }
  if (chosen.size() <= 1) return 0;

  char marker[VARLIB_PATH_SIZE];
  if (const int rc = marker_path(id, marker); rc < 0) return rc;
  if (file_write(marker, nullptr, 0) < 0) return VARLIB_ERR_FILE_WRITE;
  return finish_pending_save(id);
}

// Every write of the scope's files: the unique-id counter that went into
// the image counts as saved only when this write landed.
int save_classes(tml_scope* scope, int classes) {
  const int rc = write_classes(scope, classes);
  builtin_unique_id_written(rc >= 0);
  return rc;
}

// The scrub of card data that an older store wrote into the scope's files:
// they are written twice, so that their backups lose it too (a backup is
// rewritten, not removed, since a damaged file falls back to it). Its
// marker, written before the first write and removed after the second,
// makes the load that finds it scrub again: after a cut anywhere in it, the
// next power-on leaves no card data in a file, backup or scratch copy.
int scrub_marker_path(uint16_t id, char (&path)[VARLIB_PATH_SIZE]) {
  return varlib_scope_file_path(id, VARLIB_SCRUB_LETTER, path);
}

bool scrub_pending(uint16_t id) {
  char marker[VARLIB_PATH_SIZE];
  return scrub_marker_path(id, marker) >= 0 && FileOpFileExist(marker) == 1;
}

int scrub_card_data(tml_scope* scope) {
  char marker[VARLIB_PATH_SIZE];
  if (const int rc = scrub_marker_path(scope->item_serv->id, marker); rc < 0) return rc;
  if (FileOpFileExist(marker) != 1 && file_write(marker, nullptr, 0) < 0) return VARLIB_ERR_FILE_WRITE;
  for (int pass = 0; pass < 2; ++pass)
    if (const int rc = save_classes(scope, VAR_CLASS_ALL); rc < 0) return rc;
  return FileOpFileRemove(marker) < 0 ? VARLIB_ERR_FILE_WRITE : 0;
}

// One record of a class file: its variable and the offset of the record
// after it (0 after the last).
struct file_record {
  std::unique_ptr<tml_var> var;
  uint32_t next;
};

// The link to the next record: 2 bytes in version 2 files, 4 since.
std::optional<uint32_t> read_link(Reader& in, std::size_t next_size) {
  if (next_size != kNextSizeV2) return in.get32();
  const auto link = in.get16();
  if (!link) return std::nullopt;
  return *link;
}

// One record into a new variable of `scope`; its value, when the record has
// one, read by the variable's own load operation (which may mark the scope).
zuk::Result<file_record> read_record(tml_scope* scope, std::span<const uint8_t> file, std::size_t at,
                                     std::size_t next_size) {
  Reader in(file, at);
  const auto link = read_link(in, next_size);
  const auto type = in.get8();
  const auto attr = in.get16();
  if (!link || !type || !attr) return zuk::Error{VARLIB_ERR_FILE_READ};
  const auto name = in.get_text();
  const auto formatter = in.get_text();
  if (!name || !formatter) return zuk::Error{VARLIB_ERR_FILE_READ};
  // The value lies up to the next record; a link back into this record (or
  // before it) would make the walk loop, one past the file would overrun it.
  const std::size_t end = *link == 0 ? file.size() : *link;
  if (end < in.pos() || end > file.size()) return zuk::Error{VARLIB_ERR_FILE_READ};
  if (!tml_type_valid(*type)) return zuk::Error{VARLIB_ERR_TYPE};

  auto var = std::make_unique<tml_var>();
  var->type = static_cast<tml_variable_type>(*type);
  var->attr = *attr;
  var->name = std::string(*name);
  if (!formatter->empty()) var->formatter = std::string(*formatter);
  var->scope = scope;
  var_init_op(var.get());
  if (end > in.pos()) {
    const int rc = var->op->var_load(var.get(), file.subspan(in.pos(), end - in.pos()));
    if (rc < 0) {
      var->op->var_free(var.get());
      return zuk::Error{rc};
    }
  }
  return file_record{std::move(var), *link};
}

int load_scope(tml_scope* scope, char letter) {
  char path[VARLIB_PATH_SIZE];
  if (const int rc = varlib_scope_file_path(scope->item_serv->id, letter, path); rc < 0) return rc;
  auto loaded = varlib_load_file(path);
  if (!loaded) return loaded.error();
  const std::vector<uint8_t>& file = loaded->bytes;
  if (file.empty()) return 0;
  if (loaded->version == kVersion1) return VARLIB_ERR_VERSION;
  if (loaded->version != kVersion2 && loaded->version != kVersionWritten) return 0;
  if (file.size() < kFirstRecordOffset) return VARLIB_ERR_FILE_READ;
  if (zuk::le::read16(file, kCountOffset) == 0) return 0;

  const std::size_t next_size = loaded->version == kVersion2 ? kNextSizeV2 : kNextSize;
  std::vector<const tml_var*> this_file;
  // The records come in the index's order, so the place of each is found by
  // walking on from the last one's: a scope loads in linear time. A record
  // out of that order is placed by a search.
  VarIndex& index = scope->vars;
  VarIndex::iterator at = index.begin();
  std::string_view last;
  uint32_t offset = kFirstRecordOffset;
  while (offset != 0 && offset < file.size()) {
    auto record = read_record(scope, file, offset, next_size);
    if (!record) return record.error();
    const uint32_t next = record->next;
    std::unique_ptr<tml_var>& var = record->var;
    if (next != 0 && next <= offset) return VARLIB_ERR_FILE_READ;
    const std::string_view name = var->name;
    if (!last.empty() && VarNameOrder{}(name, last)) at = index.lower_bound(name);
    while (at != index.end() && VarNameOrder{}(at->first, name)) ++at;
    if (at != index.end() && at->first == name) {
      const tml_var* earlier = at->second.get();
      var->op->var_free(var.get());
      if (std::find(this_file.begin(), this_file.end(), earlier) != this_file.end()) return VARLIB_ERR_ADD_VAR;
      // A record of an earlier class wins.
    } else {
      var->scope = scope;
      const tml_var* added = var.get();
      at = index.emplace_hint(at, name, std::move(var));
      this_file.push_back(added);
    }
    last = at->first;
    offset = next;
  }
  return 0;
}

}  // namespace

int SaveScope(tml_scope* scope, int voltl) {
  if (scope == nullptr) return 0;
  int classes = voltl & VAR_CLASS_MASK;
  if (scope->save_all_vars) {
    classes = VAR_CLASS_ALL;
    scope->save_all_vars = false;
  }
  return save_classes(scope, classes);
}

int LoadScope(tml_scope* scope) {
  if (scope == nullptr) return VARLIB_ERR_SCOPE;
  varlib_scope_clear(scope);
  const uint16_t id = scope->item_serv->id;
  // A save cut after its marker is finished first.
  if (const int rc = finish_pending_save(id); rc < 0) return rc;
  remove_leftover_scratch(id);
  for (const class_file& cf : kClassFiles) {
    if (const int rc = load_scope(scope, cf.letter); rc < 0) {
      varlib_scope_clear(scope);
      return rc;
    }
  }
  // Card data that an older store wrote comes back empty, and leaves the
  // files, as does what a scrub cut short left in them. The scope is usable
  // without that, so a failed write is only traced (the next load tries
  // again).
  const bool dropped = varlib_card_data_clear(scope) > 0;
  if (dropped) TRACE(VARLIB, "Card data dropped from scope %s", varlib_scope_trace_name(scope));
  if (dropped || scrub_pending(id)) {
    if (const int rc = scrub_card_data(scope); rc < 0)
      TRACE(VARLIB, "Scope %s not written again: %d", varlib_scope_trace_name(scope), rc);
  }
  return 0;
}

int varlib_remove_scope_files(uint16_t id) {
  char marker[VARLIB_PATH_SIZE];
  if (const int rc = marker_path(id, marker); rc < 0) return rc;
  (void)FileOpFileRemove(marker);
  if (const int rc = scrub_marker_path(id, marker); rc < 0) return rc;
  (void)FileOpFileRemove(marker);
  for (const class_file& cf : kClassFiles) {
    char path[VARLIB_PATH_SIZE];
    if (const int rc = varlib_scope_file_path(id, cf.letter, path); rc < 0) return rc;
    (void)rfile_remove(path);
  }
  return 0;
}
