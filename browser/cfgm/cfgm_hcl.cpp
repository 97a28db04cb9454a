// The hot-card list object.
#include "browser/cfgm/cfgm_hcl.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <span>

#include "browser/cfgm/cfgm_attrs.h"
#include "browser/cfgm/cfgm_dictionary.h"
#include "browser/cfgm/cfgm_errors.h"
#include "browser/cfgm/cfgm_files.h"
#include "browser/cfgm/cfgm_object.h"
#include "browser/cfgm/cfgm_response.h"
#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/bxml_trace.h"
#include "browser/tmlparse/tml_attrs.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "utils/common/byte_order.h"
#include "utils/files/rfile.h"

namespace {

// 1638 records of 20 bytes make 32760 bytes, the most whole records that fit in 32768. The reader
// and the writer each index up to this size.
constexpr uint32_t kBlockBytes = hcl_buffer_records_count * HCL_RECORD_SIZE;
constexpr bxml_token_choice kClearValues[] = {{152, 1}, {142, 2}};
constexpr bxml_token_choice kOperations[] = {{136, HCL_INSERT}, {129, HCL_DELETE}};

// Reads one card element, which must have attributes and no content, and files it in the sorted
// list. The order is made here because merge_into walks the list and the stored records in step
// and never goes back.
int parse_hotcard(tml_parser_state* ps) {
  const int code = get_elem(ps);
  if (code < 0) return BXML_FAIL(code);
  if (code != cfgm_element_hot_card) return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
  const uint8_t tag = tml_take_tag(ps);
  if (!tml_has_attrs(tag)) return tml_missing(ps, cfgm_attribute_pan);
  if (tml_has_content(tag)) return BXML_FAIL(BXML_ERR_SCHEME);
  const char* pan = nullptr;
  // Stands when the operation attribute is absent, so a bare number is an insertion.
  int operation = HCL_INSERT;
  bxml_attr rows[] = {
      bxml_attr::text(cfgm_attribute_pan, &pan, HCL_PAN_SIZE).once().required(),
      bxml_attr::token(cfgm_attribute_operation, &operation, kOperations).once(),
  };
  if (const int rc = cfgm_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
  // A shorter number is refused, not padded: the copy below takes exactly 19 characters, so 18 end
  // the parse.
  if (std::strlen(pan) != HCL_PAN_SIZE) return CFGM_ERR_RESPONSE;
  hotcard_node node;
  std::memcpy(node.pan.data(), pan, HCL_PAN_SIZE);
  node.operation = operation;
  std::vector<hotcard_node>& list = cfgm_hotcard_state().list;
  const auto at = std::lower_bound(list.begin(), list.end(), node,
                                   [](const hotcard_node& a, const hotcard_node& b) { return a.pan < b.pan; });
  // The first occurrence of a number in the document wins.
  if (at != list.end() && at->pan == node.pan) return 0;
  // `at` is the first entry not below the new number, so inserting there keeps the list sorted.
  list.insert(at, node);
  return 0;
}

int parse_hcl_response(tml_parser_state* ps) {
  // Starting from an empty state keeps the cards of an earlier or broken-off document out of this
  // one.
  cfgm_hotcard_state() = {};
  const int code = get_elem(ps);
  if (code < 0) return BXML_FAIL(code);
  if (code != cfgm_element_hot_card_list_configuration) return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
  const uint8_t tag = tml_take_tag(ps);
  if (!tml_has_attrs(tag)) return tml_missing(ps, cfgm_attribute_id);
  int clear_flag = 2;
  uint8_t id[4] = {};
  bxml_attr rows[] = {
      bxml_attr::token(cfgm_attribute_clear, &clear_flag, kClearValues).once(),
      bxml_attr::integer(cfgm_attribute_id, id, {4, true, INT32_MIN, INT32_MAX}).once().required(),
  };
  if (const int rc = cfgm_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
  // The id is handed over before any card is read; a nonzero answer ends the parse with the list
  // empty and clear_flag still 0.
  if (const int rc = cfgm_receive_id(g_hcl_autoconfig, zuk::le::read32(id)); rc != 0) return rc;
  cfgm_hotcard_state().clear_flag = clear_flag;
  if (!tml_has_content(tag)) {
    // An element without content has no END to read, so the document must finish right here.
    if (ps->p != ps->limit) return BXML_FAIL(BXML_ERR_TRAILING_DATA);
    return 0;
  }
  for (;;) {
    // get_elem leaves the position at the tag, which lets parse_hotcard look at the same element
    // again.
    const int child = get_elem(ps);
    if (child < 0) return BXML_FAIL(child);
    if (child == BXML_ELEM_END) break;
    if (const int rc = parse_hotcard(ps); rc != 0) return rc;
  }
  return cfgm_expect_last_end(ps);
}

// The output block: records collected and written a block at a time.
class record_writer {
 public:
  record_writer(uint32_t fid, uint8_t* block) : fid_(fid), block_(block) {}
  // Copies the record, so the caller may move its reader on afterwards. The block is written as
  // soon as the 1638th record arrives, which leaves room for one more on the next entry.
  int put(std::span<const uint8_t, HCL_RECORD_SIZE> record) {
    std::memcpy(block_ + std::size_t{count_} * HCL_RECORD_SIZE, record.data(), HCL_RECORD_SIZE);
    if (++count_ < hcl_buffer_records_count) return 0;
    return flush();
  }
  int flush() {
    // After exactly 1638 records count_ is already 0 when merge_into flushes at the end, and
    // write_config_file then writes nothing.
    const int rc = write_config_file(fid_, block_, static_cast<int>(count_ * HCL_RECORD_SIZE));
    count_ = 0;
    return rc;
  }

 private:
  uint32_t fid_;
  uint8_t* block_;
  uint32_t count_ = 0;
};

// The stored records, read a block at a time.
class record_reader {
 public:
  record_reader(uint32_t fid, uint32_t count, uint8_t* block) : fid_(fid), count_(count), block_(block) {}
  bool done() const { return index_ >= count_; }
  // The current record; valid until next().
  std::span<const uint8_t, HCL_RECORD_SIZE> current() const {
    return std::span<const uint8_t, HCL_RECORD_SIZE>(
        block_ + std::size_t{index_ % hcl_buffer_records_count} * HCL_RECORD_SIZE, HCL_RECORD_SIZE);
  }
  // Reads only when the index stands at the first record of a block, so it must run once before
  // the first current(). With 2000 records it reads 32760 bytes at index 0 and the remaining 362
  // records, 7240 bytes, at index 1638.
  int load() {
    if (done() || index_ % hcl_buffer_records_count != 0) return 0;
    uint32_t want = std::min(hcl_buffer_records_count, count_ - index_) * HCL_RECORD_SIZE;
    const uint32_t asked = want;
    // `want` goes in as the size asked for and comes back as the size read; a short read is a
    // failure because the count was taken from the file's size.
    if (FileOpFileRead32(fid_, block_, &want) != 0 || want != asked) return CFGM_ERR_FILE_READ;
    return 0;
  }
  int next() {
    ++index_;
    return load();
  }

 private:
  uint32_t fid_;
  uint32_t count_;
  uint8_t* block_;
  uint32_t index_ = 0;
};

struct file_closer {
  // Works through a pointer to the handle variable, which must therefore outlive its unique_ptr. A
  // null pointer is never passed here, so it stands for "nothing to close".
  void operator()(const uint32_t* fid) const { (void)FileOpFileClose(*fid); }
};

// Merges two ascending sequences in one pass: stored records below the current card are copied out
// first, then the card is handled, and what remains is copied at the end. Stored 1, 3, 5 with
// "insert 2, delete 3" gives 1, 2, 5.
int merge_into(record_writer& out, record_reader& stored) {
  if (const int rc = stored.load(); rc != 0) return rc;
  for (const hotcard_node& node : cfgm_hotcard_state().list) {
    while (!stored.done()) {
      const int order = cfgm_hcl_compare(node.pan, stored.current());
      if (order < 0) break;
      if (order == 0) {
        // Stepping past the stored record without writing it is the whole deletion.
        if (node.operation == HCL_DELETE) {
          if (const int rc = stored.next(); rc != 0) return rc;
        }
        break;
      }
      if (const int rc = out.put(stored.current()); rc != 0) return rc;
      if (const int rc = stored.next(); rc != 0) return rc;
    }
    // Deleting a number that is not stored falls through to here and changes nothing.
    if (node.operation == HCL_DELETE) continue;
    std::array<uint8_t, HCL_RECORD_SIZE> record{};
    cfgm_hcl_serialize(node.pan, record);
    if (const int rc = out.put(record); rc != 0) return rc;
  }
  for (; !stored.done();) {
    if (const int rc = out.put(stored.current()); rc != 0) return rc;
    if (const int rc = stored.next(); rc != 0) return rc;
  }
  return out.flush();
}

// Opens the stored list: its handle (0 when there is none) and record count.
int open_stored(uint32_t* fid, uint32_t* count) {
  *fid = 0;
  *count = 0;
  // A replacing list never opens the old file: handle and count stay 0 and the merge sees no
  // stored records.
  if (cfgm_hotcard_state().clear_flag == 1) return 0;
  char path[CFGM_PATH_SIZE];
  if (const int rc = cfgm_file_name("hcb", nullptr, path, sizeof path); rc != 0) return rc;
  *fid = rfile_open_read(path);
  // No stored file yet counts as an empty list; another reason for a failed open is an error.
  if (*fid == 0) return FileOpFileErrnoGet() == FILEOP_ERR_PATH_NOT_FOUND ? 0 : CFGM_ERR_FILE_OPEN;
  const int size = FileOpFileSeek(*fid, 0, 3);
  if (size < 0 || size % HCL_RECORD_SIZE != 0 || FileOpFileSeek(*fid, 0, 1) != 0) return CFGM_ERR_FILE_READ;
  *count = static_cast<uint32_t>(size) / HCL_RECORD_SIZE;
  return 0;
}

// The received id is written last, so a failed merge or move returns before it is recorded.
int configure_hcl() {
  if (merge_hotcards() != 0) return CFGM_ERR_CONFIGURE;
  if (update_config_file("hct", "hcb") != 0) return CFGM_ERR_CONFIGURE;
  return cfgm_write_received_id(g_hcl_autoconfig);
}

// Drops the parsed cards and the temporary file but leaves "hcb" in place.
int clear_hcl() {
  cfgm_hotcard_state() = {};
  return cfgm_remove_files(nullptr, {"hct"});
}

int remove_hlc(const char* sid) { return cfgm_remove_files(sid, {"hcb", "hct"}); }

}  // namespace

int merge_hotcards() {
  std::unique_ptr<uint8_t[]> out_block(new (std::nothrow) uint8_t[kBlockBytes]);
  if (!out_block) return CFGM_ERR_MEMORY;
  char path[CFGM_PATH_SIZE];
  if (const int rc = cfgm_file_name("hct", nullptr, path, sizeof path); rc != 0) return rc;
  const uint32_t out_fid = FileOpFileOpen(path, "w");
  if (out_fid == 0) return CFGM_ERR_FILE_OPEN;
  const std::unique_ptr<const uint32_t, file_closer> out_closer(&out_fid);
  uint32_t in_fid = 0, count = 0;
  const int opened = open_stored(&in_fid, &count);
  // Set up before `opened` is checked, because open_stored can fail with the handle already open,
  // for instance when the size is no multiple of 20.
  const std::unique_ptr<const uint32_t, file_closer> in_closer(in_fid != 0 ? &in_fid : nullptr);
  if (opened != 0) return opened;
  std::unique_ptr<uint8_t[]> in_block;
  if (in_fid != 0) {
    in_block.reset(new (std::nothrow) uint8_t[kBlockBytes]);
    if (!in_block) return CFGM_ERR_MEMORY;
  }
  // Without a stored file the reader gets a null block, which it never touches because a count of
  // 0 makes it done from the start.
  record_writer out(out_fid, out_block.get());
  record_reader stored(in_fid, count, in_block.get());
  return merge_into(out, stored);
}

// The parse, configure and clear functions named here share cfgm_hotcard_state(), so configure_hcl
// works on what the last parse left there.
constinit const autoconfig_object g_hcl_autoconfig{
    "cfgm.hcl_id",          "cfgm.hcl_ver",       0,
    "hotcardlist-configuration", cfgm_element_hot_card_list_configuration,
    cfgm_request_simple,    "hcl.bxml",           parse_hcl_response,
    configure_hcl,          clear_hcl,            remove_hlc,
    cfgm_id_record{cfgm_cfg::hcl, nullptr},       CFGM_SLOT_HCL};
