// What the transactions keep in RAM: the last step run, the services that
// have record files and the gateway's answer to a reconciliation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One service with record files.
struct trans_rec {
  std::string serv_name;  // the service id, 4 characters
  int id_cur_file = 0;    // rotated files "<id>01" .. "<id>NN"; 0 when none
  // The current file, kept open between appends with its used size known,
  // so that an append is one in-place update: the record written behind the
  // size, then the size. 0 when not open; then kept_used means nothing.
  uint32_t kept_fid = 0;
  uint32_t kept_used = 0;
  // The service's totals were checked against its records in this run.
  bool totals_checked = false;
};

// The module's global record. At most one service keeps its current file
// open (the terminal allows few open files). Whatever renames, removes,
// truncates, rotates or rewrites a record file, or writes it through another
// handle, calls close_kept() first: the kept size would be stale after it.
// Every write to the kept file reaches the disk before the append returns,
// so readers that open the file on their own see it whole.
struct trans_state {
  // Type of the last step run; -1 when none ran since TransInit.
  int last_step = -1;
  // In the order they were found or added.
  std::vector<trans_rec> services;
  // The gateway's reply to the reconciliation being sent, set by its reply
  // handlers and acted on by the reconcile step once the connection is
  // closed: none while no reply was read, or when it was a 5xx or a reply
  // the client cannot parse (the gateway may have booked the day before
  // it); refused only for the gateway's own refusal, a 4xx status;
  // unreadable when its reply is no answer the terminal can read; else its
  // answer.
  enum class answer : uint8_t { none, refused, unreadable, ok, failed };
  answer recon_answer = answer::none;
  // The answers ("ok" or "failed") to days whose documents refused their
  // mark, one a service at most: each held until its mark is written, which
  // comes before anything else is written of its service's days. Until
  // then the day is neither today's nor awaiting the gateway on the page,
  // and it is shown taken once that is saved with the transaction data
  // (`shown`): a power-on that finds its document unmarked and the day
  // taken saved with its end id takes that answer back. Not shown, a power
  // cut loses the answer with the mark, and the day, posted as it was, is
  // sent again as it was.
  struct held_answer {
    std::string service;
    bool kept = false;  // the day was set apart when it was posted
    answer said = answer::ok;
    bool shown = false;
  };
  std::vector<held_answer> held;
  // Stored files the gateway took ("ok") whose removal was refused twice:
  // counted as gone and never sent again while the terminal runs, removed
  // by the next settle. A power cut forgets them: such a file goes again,
  // and the gateway tells its records by their ids.
  struct taken_file {
    std::string service;
    std::string path;
  };
  std::vector<taken_file> taken_files;

  // Closes the kept record file, if any, and forgets its size.
  void close_kept();
  void reset();
};

trans_state& trans_glob();
