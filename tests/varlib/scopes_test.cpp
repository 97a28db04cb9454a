// Scopes by service: opening, parking, removal, start-up and the hooks the
// store installs for the modules below it.
#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/varlib/varlib_fixture.h"
#include "utils/common/var_text_reader.h"
#include "varlib/sep_list_var.h"
#include "varlib/varlib_glob.h"

namespace {

class Scopes : public VarlibTest {};

TEST_F(Scopes, StartUpMakesTheSystemScope) {
  ASSERT_NE(nullptr, system_scope);
  EXPECT_STREQ("SYST", VarlibGetService(system_scope));
  EXPECT_EQ(0, system_scope->item_serv->id);
  for (const char* name : {"cvbr.sarea_id", "cvbr.us_number", "cvbr.bank_id"}) {
    const tml_var* var = VarlibLookup(system_scope, name);
    ASSERT_NE(nullptr, var) << name;
    EXPECT_EQ(TML_VAR_INT, var->type);
    EXPECT_EQ(24 | VAR_CLASS_PERSISTENT, var->attr);
    EXPECT_EQ(nullptr, var->current());
  }
  EXPECT_EQ(0, VarlibInit(0));  // already open: nothing happens

  // A stored value of those variables survives the start-up declarations.
  const int32_t id = 77;
  ASSERT_EQ(0, VarlibWrite(system_scope, "cvbr.bank_id", &id));
  ASSERT_EQ(0, VarlibCommit(system_scope));
  restart();
  EXPECT_EQ(77, read_int(system_scope, "cvbr.bank_id"));

  VarlibClose();
  EXPECT_EQ(nullptr, system_scope);
}

TEST_F(Scopes, ServicesAndTheirNames) {
  auto a = VarlibCreateScope("SRV1");
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(1, (*a)->item_serv->id);
  EXPECT_EQ((*a)->item_serv, varlib_glob.cur_serv);
  // An address with a fragment names its service.
  auto b = VarlibCreateScope("SRV1#screen");
  ASSERT_TRUE(b.ok());
  EXPECT_EQ(*a, *b);
  EXPECT_EQ(*a, VarlibGetScope("SRV1#other").value());

  ASSERT_EQ(0, VarlibOpenScope("SRV2"));
  EXPECT_EQ((*a)->item_serv, varlib_glob.cur_serv);  // opening does not change it
  EXPECT_EQ(2, VarlibGetScope("SRV2").value()->item_serv->id);

  EXPECT_EQ(VARLIB_ERR_SCOPE, VarlibGetScope(nullptr).error());  // no current service
  service_set_current_id("SRV2");
  EXPECT_EQ(VarlibGetScope("SRV2").value(), VarlibGetScope(nullptr).value());
  // A service named for the first time joins the list but has no scope.
  EXPECT_EQ(VARLIB_ERR_NO_OPEN_SCOPE, VarlibGetScope("SRV3").error());
  EXPECT_EQ(3u + 1u, varlib_glob.servicelist.size());
  EXPECT_EQ(nullptr, VarlibGetService(nullptr));
}

TEST_F(Scopes, AtMostTwoClosedScopesStayInMemory) {
  for (const char* name : {"S1", "S2", "S3"}) {
    tml_scope* scope = scope_of(name);
    ASSERT_EQ(0, declare_string(scope, "who", name));
  }
  const tml_scope* second = VarlibGetScope("S2").value();
  ASSERT_EQ(0, VarlibCloseScope("S1"));
  ASSERT_EQ(0, VarlibCloseScope("S2"));
  EXPECT_EQ(2, varlib_glob.parked_count);
  ASSERT_EQ(0, VarlibCloseScope("S2"));  // already parked: not counted twice
  EXPECT_EQ(2, varlib_glob.parked_count);
  ASSERT_EQ(0, VarlibCloseScope("S3"));
  EXPECT_EQ(2, varlib_glob.parked_count);
  EXPECT_EQ(VARLIB_ERR_NO_OPEN_SCOPE, VarlibGetScope("S1").error());  // the oldest was freed

  // Reopening a parked scope reads no file: its files may even be gone.
  std::filesystem::remove(store_file("xn0000002"));
  std::filesystem::remove(store_file("xn0000002bak"));
  tml_scope* again = scope_of("S2");
  EXPECT_EQ(second, again);
  EXPECT_EQ("S2", read_string(again, "who"));
  EXPECT_EQ(1, varlib_glob.parked_count);

  // The freed scope comes back from its files.
  EXPECT_EQ("S1", read_string(scope_of("S1"), "who"));
  // Closing the system scope commits it but never parks it.
  EXPECT_EQ(0, VarlibCloseScope("SYST"));
  EXPECT_EQ(1, varlib_glob.parked_count);
  EXPECT_EQ(0, VarlibCloseScope("NEVER_OPENED"));
}

TEST_F(Scopes, RemovalDestroysFilesAndTheServiceItem) {
  tml_scope* scope = scope_of("SRV1");
  ASSERT_EQ(0, declare_string(scope, "a", "x", 24, 0));
  ASSERT_EQ(0, declare_string(scope, "b", "y", 24, 1));
  ASSERT_EQ(0, VarlibCommit(scope));
  ASSERT_EQ(0, VarlibWrite(scope, "a", "z"));
  ASSERT_EQ(0, VarlibCommit(scope));
  for (const char* f : {"xn0000001", "xn0000001bak", "xv0000001", "xt0000001"}) EXPECT_TRUE(has_file(f)) << f;

  EXPECT_EQ(0, VarlibRemoveScope("SRV1"));
  for (const char* f : {"xn0000001", "xn0000001bak", "xv0000001", "xt0000001"}) EXPECT_FALSE(has_file(f)) << f;
  EXPECT_EQ(VARLIB_ERR_NO_OPEN_SCOPE, VarlibGetScope("SRV1").error());  // known again, but new
  EXPECT_EQ(2, varlib_glob.servicelist.back().id);

  EXPECT_EQ(0, VarlibRemoveScope("UNKNOWN"));
  EXPECT_EQ(VARLIB_ERR_SCOPE, VarlibRemoveScope("SYST"));
  EXPECT_NE(nullptr, system_scope);
}

TEST_F(Scopes, RemovalOfAFreedScopeStillDestroysItsFiles) {
  for (const char* name : {"S1", "S2", "S3"}) {
    ASSERT_EQ(0, declare_string(scope_of(name), "who", name));
    ASSERT_EQ(0, VarlibCloseScope(name));
  }
  ASSERT_EQ(VARLIB_ERR_NO_OPEN_SCOPE, VarlibGetScope("S1").error());
  ASSERT_TRUE(has_file("xn0000001"));
  EXPECT_EQ(0, VarlibRemoveScope("S1"));
  EXPECT_FALSE(has_file("xn0000001"));
  // A new service of that name starts empty rather than with the old values.
  EXPECT_EQ(0, VarlibExists(scope_of("S1"), "who", 1));
}

TEST_F(Scopes, ErrorResetWritesTheErrVariables) {
  ASSERT_EQ(0, declare_string(system_scope, "err.description", "x"));
  ASSERT_EQ(0, declare_string(system_scope, "err.baddata_reason", "y"));
  ASSERT_EQ(0, declare_int(system_scope, "err.code.low", 5));
  ASSERT_EQ(0, declare_int(system_scope, "err.code.high", 6));
  cvbr_error_code = -33106;
  cvbr_errlow(0);
  EXPECT_EQ(0, cvbr_error_code);
  EXPECT_EQ("OK", read_string(system_scope, "err.description"));
  EXPECT_EQ("", read_string(system_scope, "err.baddata_reason"));
  EXPECT_EQ(0, read_int(system_scope, "err.code.low"));
  EXPECT_EQ(0, read_int(system_scope, "err.code.high"));

  // An error line becomes err.description, and VarlibErr keeps the first error.
  EXPECT_EQ(VARLIB_ERR_ABSENT, VarlibErr(VARLIB_ERR_ABSENT));
  EXPECT_EQ(VARLIB_ERR_SCOPE, VarlibErr(VARLIB_ERR_SCOPE));
  EXPECT_EQ(VARLIB_ERR_ABSENT, cvbr_error_code);
  EXPECT_NE(std::string::npos, read_string(system_scope, "err.description").find("(-33104) Incorrect scope."));
  ASSERT_FALSE(posted.empty());
  EXPECT_EQ("(-33104) Incorrect scope.", posted.back().message);

  VarlibClose();  // the hooks go with the store
  cvbr_errlow(0);
}

TEST_F(Scopes, VariablesAsTextForTheModulesBelow) {
  ASSERT_EQ(0, declare_string(system_scope, "msg", "Loading"));
  ASSERT_EQ(0, declare_int(system_scope, "n", 12, 16 | 8 | 2));
  char text[8];
  EXPECT_TRUE(common_read_var_text(var_scope_ref::system, "msg", text));
  EXPECT_STREQ("Loading", text);
  EXPECT_FALSE(common_read_var_text(var_scope_ref::current_service, "n", text));  // no current service
  service_set_current_id("SRV1");
  scope_of("SRV1");
  EXPECT_TRUE(common_read_var_text(var_scope_ref::current_service, "n", text));
  EXPECT_STREQ("12", text);
  EXPECT_FALSE(common_read_var_text(var_scope_ref::system, "none", text));
}

TEST_F(Scopes, SeparatorListIntoAVariable) {
  tml_scope* scope = scope_of("SRV1");
  ASSERT_EQ(0, declare_string(scope, "list", ""));
  struct Case {
    const char* list;
    const char* item;
    const char* expected;
  };
  const Case cases[] = {{"a;b", "c", "a;b;c"}, {"", "c", "c"}, {"", "", ";"}, {"a", "", "a;"}};
  for (const Case& c : cases) {
    EXPECT_EQ(0, sep_list_add_var(c.list, c.item, scope, "list"));
    EXPECT_EQ(c.expected, read_string(scope, "list"));
  }
  ASSERT_EQ(0, VarlibWrite(scope, "list", "keep"));
  EXPECT_EQ(0, sep_list_add_var(nullptr, "c", scope, "list"));
  EXPECT_EQ(0, sep_list_add_var("a", nullptr, scope, "list"));
  EXPECT_EQ("keep", read_string(scope, "list"));
  EXPECT_EQ(VARLIB_ERR_ABSENT, sep_list_add_var("a", "b", scope, "none"));
}

}  // namespace
