// The parsers' file storage: erased whole by the browser reset.
#include "browser/parsers/card_parsers.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "utils/files/file_io.h"

int parser_full_destroy() {
  char dir[FILEOP_MAX_NAME + 1];
  if (const int rc = FileOpDirPath(ST_PARSER, dir, sizeof dir); rc != 0) return rc;
  // Nothing stored yet is nothing to erase.
  const int rc = file_erase_dir(dir, nullptr);
  return rc == FILEOP_ERR_PATH_NOT_FOUND || rc == FILEOP_ERR_FILE_NOT_FOUND ? 0 : rc;
}
