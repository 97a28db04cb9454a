// What the transactions keep in RAM: the last step run and the services
// that have record files.
#pragma once

#include <string>
#include <vector>

// One service with record files.
struct trans_rec {
  std::string serv_name;  // the service id, 4 characters
  int id_cur_file = 0;    // rotated files "<id>01" .. "<id>NN"; 0 when none
};

struct trans_state {
  // Type of the last step run; -1 when none ran since TransInit.
  int last_step = -1;
  // In the order they were found or added.
  std::vector<trans_rec> services;
  // Set by the reconciliation reply "failed": the service whose files are
  // sent once the reconciliation's connection is closed.
  std::string send_after_reply;

  void reset() { *this = trans_state{}; }
};

trans_state& trans_glob();
