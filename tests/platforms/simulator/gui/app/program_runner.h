// Runs the simulator program as a user would: a copy of it in a program
// directory of its own (so that "common" and "skins" are the test's), started
// from another working directory, unattended (boxes go to the trace), with a
// temporary directory of its own (so that its single-instance guard is the
// test's). Its standard error, where the trace goes, is kept in a file.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tml_cases.h"

class ProgramRunner {
 public:
  // root: an empty directory for the whole set-up.
  ProgramRunner(const std::filesystem::path& program, const std::filesystem::path& root)
      : root_(root), dir_(root / "prog"), cwd_(root / "elsewhere"), tmp_(root / "tmp") {
    namespace fs = std::filesystem;
    fs::create_directories(dir_ / "common");
    fs::create_directories(dir_ / "skins");
    fs::create_directories(dir_ / "emb");
    for (const tml_case_doc& c : tml_case_docs)
      write("emb/" + std::string(c.name) + ".tml", std::string(c.bytes, c.bytes + c.size));
    write("emb/embedded.css", "screen { color: black }\n");
    // The system variables the configuration would declare: without them the
    // browser ends its run at once, before any window event reaches it.
    fs::copy(ZUKSIM_SEED_DIR, dir_, fs::copy_options::recursive);
    fs::create_directories(cwd_);
    fs::create_directories(tmp_);
    std::error_code ec;
    // A hard link where the file system allows it, which costs nothing.
    fs::create_hard_link(program, dir_ / program.filename(), ec);
    if (ec) fs::copy_file(program, dir_ / program.filename(), fs::copy_options::overwrite_existing);
    binary_ = dir_ / program.filename();
  }

  ProgramRunner(const ProgramRunner&) = delete;
  ProgramRunner& operator=(const ProgramRunner&) = delete;

  ~ProgramRunner() { stop(); }

  const std::filesystem::path& dir() const { return dir_; }

  // Replaces the test's pages and files with a program directory as the
  // build lays it out (embedded pages, fonts, images, "common"): the
  // terminal as a user first starts it.
  void lay_out_like(const std::filesystem::path& laid_out) const {
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator(dir_))
      if (entry.path() != binary_) fs::remove_all(entry.path());
    for (const char* sub : {"emb", "font", "images", "common"})
      fs::copy(laid_out / sub, dir_ / sub, fs::copy_options::recursive);
    // The settings as shipped, not as a run there left them.
    fs::remove(dir_ / "common/cv.xml");
    fs::create_directories(dir_ / "skins");
  }
  const std::filesystem::path& tmp() const { return tmp_; }
  // Shares the guard's directory of another runner.
  void share_guard_with(const ProgramRunner& other) { tmp_ = other.tmp_; }

  void write(const std::string& relative, const std::string& text) const {
    std::ofstream(dir_ / relative, std::ios::binary) << text;
  }
  // Installs the embedded page `name`, TML text encoded by the tmlc at
  // `tmlc`; false when it cannot be encoded.
  bool encode_page(const std::string& tmlc, const std::string& name, const std::string& tml) const {
    const std::filesystem::path source = root_ / (name + ".src");
    std::ofstream(source) << tml;
    const std::string command = tmlc + " encode " + source.string() + " " + (dir_ / "emb" / name).string();
    return std::system(command.c_str()) == 0;
  }
  std::string read(const std::string& relative) const {
    std::ifstream in(dir_ / relative, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  // Starts the program with args; extra environment entries ("NAME=value")
  // are added to the test's own.
  void start(const std::vector<std::string>& args = {}, const std::vector<std::string>& env = {}) {
    stop();
    trace_ = root_ / ("trace" + std::to_string(++runs_) + ".txt");
    const pid_t pid = ::fork();
    if (pid == 0) {
      const std::string trace = trace_.string();
      FILE* out = std::freopen(trace.c_str(), "w", stderr);
      if (out == nullptr || ::dup2(::fileno(stderr), STDOUT_FILENO) < 0 || ::chdir(cwd_.c_str()) != 0) ::_exit(120);
      ::setenv("ZUK_SIM_UNATTENDED", "1", 1);
      ::setenv("TMPDIR", tmp().c_str(), 1);
      for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
      std::vector<std::string> all{binary_.string()};
      all.insert(all.end(), args.begin(), args.end());
      std::vector<char*> argv;
      for (std::string& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(binary_.c_str(), argv.data());
      ::_exit(121);
    }
    pid_ = pid;
  }

  // The exit code once the program has ended by itself (a minute at most),
  // or nothing.
  std::optional<int> wait_exit() {
    for (int i = 0; i < 6000 && pid_ > 0; ++i) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        return 1000 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
  }

  std::optional<int> run(const std::vector<std::string>& args = {}, const std::vector<std::string>& env = {}) {
    start(args, env);
    return wait_exit();
  }

  // True once the trace holds text (a minute at most) and the program runs.
  bool wait_trace(const std::string& text) {
    for (int i = 0; i < 6000 && running(); ++i) {
      if (trace().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  bool running() {
    if (pid_ <= 0) return false;
    int status = 0;
    return ::waitpid(pid_, &status, WNOHANG) == 0;
  }

  std::string trace() const {
    std::ifstream in(trace_, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  pid_t pid() const { return pid_; }

  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  std::filesystem::path root_;
  std::filesystem::path dir_;
  std::filesystem::path cwd_;
  std::filesystem::path binary_;
  std::filesystem::path trace_;
  std::filesystem::path tmp_;
  pid_t pid_ = -1;
  int runs_ = 0;
};
