// Reading and writing across a service scope and the system scope.
#include <cstdint>
#include <string>

#include "tests/varlib/varlib_fixture.h"
#include "varlib/var_ops.h"
#include "varlib/varlib_access.h"

namespace {

class Access : public VarlibTest {
 protected:
  void SetUp() override {
    VarlibTest::SetUp();
    service = scope_of("SRV1");
    service_set_current_id("SRV1");
  }
  tml_scope* service = nullptr;
};

TEST_F(Access, ServiceReadsOfSystemVariables) {
  struct Case {
    int attr;
    int64_t expected;  // the value, or the error
  };
  const Case cases[] = {
      {16 | 8 | 2, 42},                        // services may read
      {16 | 8, VARLIB_ERR_NOT_PERMITTED},      // neither read bit nor per-service copy
      {16 | 8 | 1, VARLIB_ERR_NOT_PERMITTED},  // writing does not grant reading
      {16 | 8 | 4, 42},                        // per-service copy not yet made: the system value
      {2, 42},                                 // the owner's bits do not matter to a service
  };
  for (const Case& c : cases) {
    ASSERT_EQ(0, declare_int(system_scope, "sys.v", 42, c.attr));
    EXPECT_EQ(c.expected, read_int(service, "sys.v")) << "attr " << c.attr;
  }
  EXPECT_EQ(VARLIB_ERR_ABSENT, read_int(service, "sys.none"));
  EXPECT_EQ(VARLIB_ERR_SCOPE, read_int(nullptr, "sys.v"));
}

TEST_F(Access, OwnReadNeedsTheOwnerReadBit) {
  ASSERT_EQ(0, declare_int(service, "own", 7, 8));
  EXPECT_EQ(VARLIB_ERR_NOT_PERMITTED, read_int(service, "own"));
  ASSERT_EQ(0, declare_int(system_scope, "sys.w", 7, 8));
  EXPECT_EQ(VARLIB_ERR_NOT_PERMITTED, read_int(system_scope, "sys.w"));
}

TEST_F(Access, ServiceWritesOfSystemVariables) {
  struct Case {
    int attr;
    int write_result;
    int64_t system_after;   // the system scope's own value afterwards
    bool service_has_copy;
  };
  const Case cases[] = {
      {16 | 8, VARLIB_ERR_RESTRICTED, 1, false},      // no "services may write"
      {16 | 8 | 2, VARLIB_ERR_RESTRICTED, 1, false},  // reading is not writing
      {16 | 8 | 1, 0, 5, false},                      // services write the system value
      {16 | 8 | 4, 0, 1, true},                       // each service gets its own copy
      {16 | 4, 0, 1, true},                           // the copy needs no write bit at all
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "sys.v" + std::to_string(n++);
    ASSERT_EQ(0, declare_int(system_scope, name.c_str(), 1, c.attr));
    const int32_t five = 5;
    EXPECT_EQ(c.write_result, VarlibWrite(service, name.c_str(), &five)) << "attr " << c.attr;
    service_set_current_id("SYST");
    EXPECT_EQ(c.system_after, read_int(system_scope, name.c_str())) << "attr " << c.attr;
    service_set_current_id("SRV1");
    tml_var* copy = VarlibLookup(service, name.c_str());
    EXPECT_EQ(c.service_has_copy, copy != nullptr) << "attr " << c.attr;
    if (copy != nullptr) {
      EXPECT_EQ(5, read_int(service, name.c_str()));
      EXPECT_EQ(static_cast<uint16_t>(c.attr | VAR_CLASS_PERSISTENT), copy->attr);
      // Reading through the system scope while the service is current sees
      // the service's copy too.
      EXPECT_EQ(5, read_int(system_scope, name.c_str()));
    }
  }
}

TEST_F(Access, WritesInTheSystemScope) {
  const int32_t five = 5;
  // Present without the write permission.
  ASSERT_EQ(0, declare_int(system_scope, "a", 1, 16 | 1));
  EXPECT_EQ(VARLIB_ERR_NOT_PERMITTED, VarlibWrite(system_scope, "a", &five));
  // A cast also accepts "services may write", but the owner still needs bit 8.
  EXPECT_EQ(VARLIB_ERR_RESTRICTED, VarlibCast(system_scope, "a", &five, TML_VAR_INT, nullptr, 0));
  EXPECT_EQ(VARLIB_ERR_ABSENT, VarlibWrite(system_scope, "none", &five));

  // A per-service variable written through the system scope lands in the
  // current service's copy; with the system service current, on itself.
  ASSERT_EQ(0, declare_int(system_scope, "p", 1, 16 | 8 | 4));
  EXPECT_EQ(0, VarlibWrite(system_scope, "p", &five));
  ASSERT_NE(nullptr, VarlibLookup(service, "p"));
  EXPECT_EQ(5, read_int(service, "p"));
  service_set_current_id("SYST");
  EXPECT_EQ(1, read_int(system_scope, "p"));
  const int32_t six = 6;
  EXPECT_EQ(0, VarlibWrite(system_scope, "p", &six));
  EXPECT_EQ(6, read_int(system_scope, "p"));
  // Without a current service there is no copy to reach.
  service_set_current_id(nullptr);
  EXPECT_EQ(VARLIB_ERR_RUNTIME, VarlibWrite(system_scope, "p", &six));
  EXPECT_EQ(VARLIB_ERR_RUNTIME, read_int(system_scope, "p"));
}

TEST_F(Access, NullScopeAndOwnVariables) {
  const int32_t five = 5;
  EXPECT_EQ(0, VarlibWrite(nullptr, "x", &five));  // callers rely on a silent no-op
  EXPECT_EQ(VARLIB_ERR_SCOPE, VarlibCast(nullptr, "x", &five, TML_VAR_INT, nullptr, 0));
  ASSERT_EQ(0, declare_string(service, "s", "a"));
  EXPECT_EQ(0, VarlibWrite(service, "s", "b"));
  EXPECT_EQ("b", read_string(service, "s"));
  // A service variable shadows a system variable of the same name.
  ASSERT_EQ(0, declare_string(system_scope, "s", "sys", 16 | 8 | 2));
  EXPECT_EQ("b", read_string(service, "s"));
}

TEST_F(Access, CastConvertsIntoTheVariablesType) {
  ASSERT_EQ(0, declare_string(service, "s", ""));
  const int32_t n = -12;
  EXPECT_EQ(0, VarlibCast(service, "s", &n, TML_VAR_INT, nullptr, 0));
  EXPECT_EQ("-12", read_string(service, "s"));
  ASSERT_EQ(0, declare_int(service, "i", 0));
  EXPECT_EQ(0, VarlibCast(service, "i", "42", TML_VAR_STRING, nullptr, 0));
  EXPECT_EQ(42, read_int(service, "i"));
  EXPECT_EQ(VARLIB_ERR_PROHIBITED_CAST, VarlibCast(service, "i", "12a", TML_VAR_STRING, nullptr, 0));
  EXPECT_EQ(42, read_int(service, "i"));  // a failed write changes nothing
}

TEST_F(Access, ExistsTypeAndFormatter) {
  ASSERT_EQ(0, declare_int(service, "own", 1));
  ASSERT_EQ(0, declare_string(system_scope, "sys", "x"));
  EXPECT_EQ(1, VarlibExists(service, "own", 1));
  EXPECT_EQ(1, VarlibExists(service, "sys", 0));
  EXPECT_EQ(0, VarlibExists(service, "sys", 1));
  EXPECT_EQ(0, VarlibExists(service, "none", 0));
  EXPECT_EQ(0, VarlibExists(nullptr, "own", 0));

  EXPECT_EQ(TML_VAR_INT, VarlibGetType(service, "own"));
  EXPECT_EQ(TML_VAR_STRING, VarlibGetType(service, "sys"));
  posted.clear();
  EXPECT_EQ(TML_VAR_ERROR, VarlibGetType(service, "none"));
  ASSERT_FALSE(posted.empty());
  EXPECT_EQ(0u, posted.back().message.find("(-33106) Variable absent.")) << posted.back().message;
  EXPECT_EQ(TML_VAR_ERROR, VarlibGetType(nullptr, "own"));

  EXPECT_STREQ("-0*", VarlibGetFormatter(service, "own").value());
  EXPECT_STREQ("c*", VarlibGetFormatter(service, "sys").value());
  EXPECT_EQ(VARLIB_ERR_ABSENT, VarlibGetFormatter(service, "none").error());
  EXPECT_EQ(VARLIB_ERR_SCOPE, VarlibGetFormatter(nullptr, "own").error());
}

TEST_F(Access, DeclarationDefaultsAndFailures) {
  tml_opaque op{0, nullptr};
  tml_datetime dt{};
  ASSERT_EQ(0, VarlibAddToScope(service, "o", TML_VAR_OPAQUE, &op, TML_VAR_OPAQUE, 24, 1, nullptr));
  ASSERT_EQ(0, VarlibAddToScope(service, "d", TML_VAR_DATE, &dt, TML_VAR_DATE, 24, 1024, nullptr));
  EXPECT_STREQ("", VarlibGetFormatter(service, "o").value());
  EXPECT_STREQ("YYYY/MM/DD", VarlibGetFormatter(service, "d").value());
  EXPECT_EQ(24 | VAR_CLASS_VOLATILE, VarlibLookup(service, "o")->attr);
  EXPECT_EQ(24 | VAR_CLASS_TXN, VarlibLookup(service, "d")->attr);
  // Only the permission byte of attr is taken; the class comes from vltile.
  ASSERT_EQ(0, declare_int(service, "i", 1, 0x1FF, 0));
  EXPECT_EQ(0xFF | VAR_CLASS_PERSISTENT, VarlibLookup(service, "i")->attr);

  EXPECT_EQ(VARLIB_ERR_TYPE, VarlibAddToScope(service, "x", static_cast<tml_variable_type>(4), nullptr,
                                              TML_VAR_INT, 24, 0, nullptr));
  EXPECT_EQ(VARLIB_ERR_SCOPE, declare_int(nullptr, "x", 1));
  // A declaration without a value leaves the variable without one.
  ASSERT_EQ(0, VarlibAddToScope(service, "empty", TML_VAR_STRING, nullptr, TML_VAR_STRING, 24, 0, nullptr));
  EXPECT_EQ("<none>", read_string(service, "empty"));
}

TEST_F(Access, RedeclarationKeepsTheStoredValue) {
  ASSERT_EQ(0, declare_int(service, "n", 7));
  ASSERT_EQ(0, VarlibCommit(service));
  ASSERT_EQ(0, declare_int(service, "n", 99));
  EXPECT_EQ(7, read_int(service, "n"));
  EXPECT_FALSE(service->just_created);

  // Another type: the stored value is converted and the scope must rewrite
  // every class file.
  ASSERT_EQ(0, declare_string(service, "n", "ignored"));
  EXPECT_EQ("7", read_string(service, "n"));
  EXPECT_TRUE(service->just_created);
  EXPECT_FALSE(service->save_all_vars);

  // Another class: the next save writes all three files.
  ASSERT_EQ(0, declare_string(service, "n", "x", 24, 1));
  EXPECT_TRUE(service->save_all_vars);
  EXPECT_EQ("7", read_string(service, "n"));
}

TEST_F(Access, OnlyAChangingRedeclarationMarksTheScopeForSaving) {
  struct Case {
    const char* name;
    tml_variable_type type;
    int perms;
    int vclass;
    const char* format;
    bool marked;
  };
  const Case cases[] = {
      {"the same again", TML_VAR_INT, 24, 0, nullptr, false},
      {"other rights", TML_VAR_INT, 16, 0, nullptr, true},
      {"another class", TML_VAR_INT, 24, 1, nullptr, true},
      {"another format", TML_VAR_INT, 24, 0, "-0*0", true},
      {"another type", TML_VAR_STRING, 24, 0, nullptr, true},  // last: the text stays
  };
  for (const Case& c : cases) {
    ASSERT_EQ(0, VarlibAddToScope(service, "n", TML_VAR_INT, "7", TML_VAR_STRING, 24, 0, nullptr)) << c.name;
    ASSERT_EQ(0, VarlibCommit(service));
    ASSERT_FALSE(service->need_sync);
    ASSERT_EQ(0, VarlibAddToScope(service, "n", c.type, "8", TML_VAR_STRING, c.perms, c.vclass, c.format)) << c.name;
    EXPECT_EQ(c.marked, service->need_sync) << c.name;
    EXPECT_EQ(c.marked, service->modified) << c.name;
    ASSERT_EQ(0, VarlibCommit(service));
  }
}

TEST_F(Access, TypedAccessors) {
  ASSERT_EQ(0, declare_int(service, "i", 3));
  ASSERT_EQ(0, declare_string(service, "s", "t"));
  EXPECT_EQ(3, VarlibReadInt(service, "i").value());
  EXPECT_EQ("t", VarlibReadString(service, "s").value());
  EXPECT_EQ(VARLIB_ERR_PROHIBITED_CAST, VarlibReadInt(service, "s").error());
  EXPECT_EQ(VARLIB_ERR_PROHIBITED_CAST, VarlibWriteString(service, "i", "x"));
  EXPECT_EQ(0, VarlibWriteInt(service, "i", 4));
  EXPECT_EQ(0, VarlibWriteString(service, "s", "u"));
  EXPECT_EQ(4, VarlibReadInt(service, "i").value());
  EXPECT_EQ("u", VarlibReadString(service, "s").value());
  EXPECT_EQ(VARLIB_ERR_ABSENT, VarlibReadInt(service, "none").error());
}

}  // namespace
