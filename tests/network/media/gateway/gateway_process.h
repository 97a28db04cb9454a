// The test gateway as a process of its own: started on a free loopback port
// in a temporary directory (certificate, key, port file, log), stopped by its
// pid when the object goes.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/platforms/terminal/tls_fixture.h"

class GatewayProcess {
 public:
  // `program` is the gateway binary; `args` come after the login identity
  // (terminal "T1", id 42, password "pw") and the log. With `tls` the
  // gateway serves the fixture's good certificate.
  GatewayProcess(const char* program, std::vector<std::string> args, bool tls) {
    char dir[] = "/tmp/gateway_XXXXXX";
    if (::mkdtemp(dir) == nullptr) return;
    dir_ = dir;
    const auto& pki = test_pki_get();
    std::ofstream(dir_ + "/cert.pem") << pki.good.cert_pem;
    std::ofstream(dir_ + "/key.pem") << pki.good.key_pem;
    std::vector<std::string> argv_text = {program, "--port-file", dir_ + "/port", "--itid", "T1", "--id", "42",
                                          "--password", "pw", "--log", dir_ + "/log"};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    if (tls) argv_text.insert(argv_text.end(), {"--tls", dir_ + "/cert.pem", dir_ + "/key.pem"});
    pid_ = ::fork();
    if (pid_ == 0) {
      std::vector<char*> argv;
      for (auto& a : argv_text) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      std::_Exit(127);
    }
    for (int i = 0; i < 200 && port_ == 0; ++i) {
      std::ifstream f(dir_ + "/port");
      if (!(f >> port_)) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~GatewayProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    for (const char* f : {"/cert.pem", "/key.pem", "/port", "/log"}) std::remove((dir_ + f).c_str());
    if (!dir_.empty()) ::rmdir(dir_.c_str());
  }
  GatewayProcess(const GatewayProcess&) = delete;
  GatewayProcess& operator=(const GatewayProcess&) = delete;

  std::uint16_t port() const { return port_; }
  // What the gateway recorded: the frames and posts it received.
  std::string log() const {
    std::ifstream f(dir_ + "/log");
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }

 private:
  std::string dir_;
  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
};
