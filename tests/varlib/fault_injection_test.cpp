// A power cut at every changing file call of a commit: the next start finds
// each scope either as it was before the commit or as the commit left it,
// never a mix.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "tests/varlib/varlib_fixture.h"

namespace {

using Snapshot = std::map<std::string, std::string>;

class PowerCut : public VarlibTest {
 protected:
  // Every variable of a scope, as text.
  static Snapshot snapshot(tml_scope* scope) {
    Snapshot out;
    for (auto& [name, var] : scope->vars) {
      const std::string key(name);
      auto value = VarlibRead(scope, key.c_str());
      if (!value || *value == nullptr)
        out[key] = "<none>";
      else if (var->type == TML_VAR_INT)
        out[key] = std::to_string(*static_cast<const int32_t*>(*value));
      else
        out[key] = static_cast<const char*>(*value);
    }
    return out;
  }

  // The store on disk as the last commit before the cut left it.
  void fresh_store() {
    VarlibClose();
    zuk::terminal::fileop_cut_clear();
    zuk::sim::psy_file_reset();
    std::filesystem::remove_all(root_ / "varlib");
    ASSERT_EQ(0, VarlibInit(0));
    service_set_current_id("SRV1");
    tml_scope* scope = scope_of("SRV1");
    ASSERT_EQ(0, declare_string(scope, "a", "old-a"));
    ASSERT_EQ(0, declare_int(scope, "b", 1));
    ASSERT_EQ(0, declare_string(scope, "c", "old-c", 24, 1));
    ASSERT_EQ(0, declare_string(scope, "d", "old-d", 24, 1024));
    ASSERT_EQ(0, declare_string(system_scope, "sys.shared", "old-s", 16 | 8 | 2 | 1));
    ASSERT_EQ(0, VarlibCommit(scope));
    // A second version, so that every file also has a backup copy.
    ASSERT_EQ(0, VarlibWrite(scope, "a", "older-a"));
    ASSERT_EQ(0, VarlibCommit(scope));
    ASSERT_EQ(0, VarlibWrite(scope, "a", "old-a"));
    ASSERT_EQ(0, VarlibCommit(scope));
  }

  // Starts again from the files, with the cut repaired.
  static void power_on() {
    zuk::terminal::fileop_cut_clear();
    VarlibClose();
    zuk::sim::psy_file_reset();
    ASSERT_EQ(0, VarlibInit(0));
    service_set_current_id("SRV1");
  }

  // Runs `change` and its commit with the n-th changing file call cut, for
  // every n until the commit runs whole. `service_new` and `system_new` are
  // the values the change gives.
  void cut_everywhere(void (*change)(tml_scope*), const Snapshot& service_new, const Snapshot& system_new) {
    ASSERT_NO_FATAL_FAILURE(fresh_store());
    const Snapshot old_service = snapshot(VarlibGetScope("SRV1").value());
    const Snapshot old_system = snapshot(system_scope);
    Snapshot new_service = old_service;
    Snapshot new_system = old_system;
    for (const auto& [k, v] : service_new) new_service[k] = v;
    for (const auto& [k, v] : system_new) new_system[k] = v;

    int cuts = 0;
    for (int n = 0; n < 200; ++n) {
      ASSERT_NO_FATAL_FAILURE(fresh_store());
      zuk::terminal::fileop_cut_after(n);
      change(VarlibGetScope("SRV1").value());
      const int rc = VarlibCommit(VarlibGetScope("SRV1").value());
      const bool cut = zuk::terminal::fileop_cut_happened();
      ASSERT_NO_FATAL_FAILURE(power_on());
      const Snapshot service = snapshot(scope_of("SRV1"));
      const Snapshot system = snapshot(system_scope);
      if (!cut) {
        EXPECT_EQ(0, rc);
        EXPECT_EQ(new_service, service);
        EXPECT_EQ(new_system, system);
        break;
      }
      ++cuts;
      EXPECT_TRUE(service == old_service || service == new_service) << "cut at call " << n;
      EXPECT_TRUE(system == old_system || system == new_system) << "cut at call " << n;
    }
    EXPECT_GT(cuts, 3);
  }
};

void persistent_change(tml_scope* scope) {
  const int32_t two = 2;
  VarlibWrite(scope, "a", "new-a");
  VarlibWrite(scope, "b", &two);
}

// A new variable: every class file of the scope is rewritten, and a system
// variable written by the service makes the system scope save too.
void whole_scope_change(tml_scope* scope) {
  persistent_change(scope);
  VarlibWrite(scope, "c", "new-c");
  VarlibWrite(scope, "d", "new-d");
  const int32_t five = 5;
  VarlibAddToScope(scope, "e", TML_VAR_INT, &five, TML_VAR_INT, 24, 0, nullptr);
  VarlibWrite(scope, "sys.shared", "new-s");
}

TEST_F(PowerCut, OneFileCommit) {
  cut_everywhere(persistent_change, {{"a", "new-a"}, {"b", "2"}}, {});
}

TEST_F(PowerCut, WholeScopeCommit) {
  cut_everywhere(whole_scope_change,
                 {{"a", "new-a"}, {"b", "2"}, {"c", "new-c"}, {"d", "new-d"}, {"e", "5"}},
                 {{"sys.shared", "new-s"}});
}

}  // namespace
