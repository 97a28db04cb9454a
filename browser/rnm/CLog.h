// A view of a user log (or of the stored offline posts) as a block: the
// log cut into pages, each page building its records only while it is
// shown. The view reads the log only while it cuts it; each page reads it
// again for its own records, so the log is locked only while a page reads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "browser/rnm/CBlock.h"

struct tml_scope;

namespace zuk::rnm {

class CLog : public CBlock {
 public:
  static constexpr Class clss{"CLog"};

  CLog() = default;
  ~CLog() override;

  // The view of the loader's log record with all its pages. Null with the
  // error recorded.
  static std::unique_ptr<CLog> ctor(CPositioner* par_posr, Color b_grnd);

  // Starts a reading of the log as the view reads it. 0 or -32917.
  int open_reading() const;

  // Empty: not given.
  std::string name;
  std::string layout;
  int8_t reverse = 0;
  int8_t display_scr = 1;
  int8_t offline_posts = 0;
  tml_scope* scope = nullptr;

 private:
  int read_record(CLoader& loader);
  int make_pages(Color b_grnd);
};

}  // namespace zuk::rnm
