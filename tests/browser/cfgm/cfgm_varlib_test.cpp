// Variables documents: declarations and settings in the active service's
// scope or, for the terminal, in the system scope, undone whole on failure.
#include <gtest/gtest.h>

#include "browser/cfgm/cfgm_test_hooks.h"
#include "tests/browser/cfgm/cfgm_docs.h"
#include "tests/browser/cfgm/cfgm_fixture.h"
#include "varlib/varlib_access.h"

namespace {

using cfgm_test::doc;

// Applies variables documents and checks in which scope their declarations land, with which type,
// class and recorded id, and what is left after a failure. SetUp activates "Shop" before it takes
// the scope, since the null name stands for the active service. Documents under
// g_varlib_autoconfig go to that scope, those under g_terminal_autoconfig to the system scope.
// Tests of refusals call parse to get the parser's own code, the others go through reply.
class Variables : public CfgmTest {
 protected:
  void SetUp() override {
    CfgmTest::SetUp();
    id = activate("Shop");
    scope = *VarlibGetScope(nullptr);
  }

  static int parse(const autoconfig_object& object, const char* name) {
    Bytes d = doc(name);
    return parse_response(d.data(), static_cast<uint32_t>(d.size()), object);
  }

  std::string id;
  tml_scope* scope = nullptr;
};

TEST_F(Variables, ABareDeclarationIsAnEmptyVolatileString) {
  ASSERT_EQ(0, reply(g_varlib_autoconfig, doc("varlib_bare")));
  const tml_var* var = VarlibLookup(scope, "bare");
  ASSERT_NE(nullptr, var);
  EXPECT_EQ(TML_VAR_STRING, var->type);
  // The attribute joins the permission bits, 24 here, with the storage class in one number, so
  // both are compared at once.
  EXPECT_EQ(24 | VAR_CLASS_VOLATILE, var->attr);
  EXPECT_EQ("", *VarlibReadString(scope, "bare"));
  EXPECT_EQ(nullptr, VarlibLookup(system_scope, "bare"));
}

TEST_F(Variables, DeclarationsTakeTheirTypeValueClassAndPermissions) {
  ASSERT_EQ(0, reply(g_varlib_autoconfig, doc("varlib_kinds")));
  EXPECT_EQ(24 | VAR_CLASS_PERSISTENT, VarlibLookup(scope, "kept")->attr);
  const auto* blob = static_cast<const tml_opaque*>(*VarlibRead(scope, "blob"));
  ASSERT_NE(nullptr, blob);
  EXPECT_EQ(Bytes({1, 2, 3}), Bytes(blob->bytes, blob->bytes + blob->length));
  EXPECT_EQ(7, *VarlibReadInt(scope, "n"));
  EXPECT_EQ(TML_VAR_DATE, VarlibLookup(scope, "when")->type);
  // The id's variables are written and the scope committed with them.
  restart();
  // After the restart the service is made current again and its scope looked up anew; the pointer
  // taken in SetUp is not used past this point.
  service_set_current_id(id.c_str());
  tml_scope* again = scope_of(id.c_str());
  EXPECT_EQ(1, read_int(again, "cfgm.var_id"));
  EXPECT_EQ(3, read_int(again, "cfgm.var_ver"));
  EXPECT_EQ(24 | VAR_CLASS_PERSISTENT, VarlibLookup(again, "kept")->attr);
}

TEST_F(Variables, ASystemNameInAServiceFailsTheDocumentAndRestoresTheScope) {
  ASSERT_EQ(0, declare_string(system_scope, "sys.name", "s"));
  ASSERT_EQ(0, declare_string(scope, "first", "old"));
  // The old value is committed before the document runs, so the check below compares against a
  // settled state and not a pending change.
  ASSERT_EQ(0, VarlibCommit(scope));
  // The name is refused because the system scope already has it, although the service's own scope
  // does not.
  EXPECT_EQ(-32125, parse(g_varlib_autoconfig, "varlib_system_name"));
  EXPECT_TRUE(traced_with("Variable sys.name already exists in Embedded Service.\n"));
  EXPECT_EQ("old", read_string(scope, "first"));
  // The terminal's own document may declare it.
  EXPECT_EQ(0, reply(g_terminal_autoconfig, doc("varlib_bare")));
}

TEST_F(Variables, RefusedDeclarationsAndSettings) {
  const struct Case {
    const char* name;
    int code;
  } cases[] = {
      {"varlib_format_unknown_var", -32119}, {"varlib_format_invalid", -32320}, {"varlib_type_inline", -32308},
      {"varlib_twice", -32300},              {"varlib_unknown_child", -32314},
  };
  for (const Case& c : cases) EXPECT_EQ(c.code, parse(g_varlib_autoconfig, c.name)) << c.name;
}

TEST_F(Variables, AnUndoPointThatCannotBeTakenFailsTheDocument) {
  // The hook stands in for the backup and fails with -33104; the document reports -32118 instead,
  // and stops before it declares anything.
  cfgm_set_scope_backup([](tml_scope*) { return -33104; });
  EXPECT_EQ(-32118, parse(g_varlib_autoconfig, "varlib_bare"));
  EXPECT_EQ(nullptr, VarlibLookup(scope, "bare"));
  // A document without content has nothing to undo.
  EXPECT_EQ(0, reply(g_varlib_autoconfig, doc("varlib_no_content")));
  // The hook still fails at this point, yet the document applies and its id is recorded:
  // 0x00010004 is id 1, version 4.
  EXPECT_EQ(0x00010004u, cfg_id(id.c_str(), cfgm_cfg::varlib));
}

TEST_F(Variables, TheTerminalsDocumentGoesToTheSystemScopeAndRecord) {
  ASSERT_EQ(0, reply(g_terminal_autoconfig, doc("varlib_bare")));
  EXPECT_NE(nullptr, VarlibLookup(system_scope, "bare"));
  EXPECT_EQ(nullptr, VarlibLookup(scope, "bare"));
  EXPECT_EQ(1, read_int(system_scope, "cfgm.varlib_id"));
  EXPECT_EQ(2, read_int(system_scope, "cfgm.varlib_ver"));
  // The record keeps id 1 and version 2 as one number, 0x00010002, under "SYST"; the active
  // service's own record stays at 0.
  EXPECT_EQ(0x00010002u, cfg_id("SYST", cfgm_cfg::varlib));
  EXPECT_EQ(0u, cfg_id(id.c_str(), cfgm_cfg::varlib));
}

}  // namespace
