// Backup, undo and commit, for every type.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/varlib/varlib_fixture.h"

namespace {

// One type with two distinct values and a way to read them back as text.
struct TypeCase {
  const char* label;
  tml_variable_type type;
  std::vector<uint8_t> (*value)(int which);  // value buffer of value 0 or 1
  std::string (*show)(const void* value);
};

std::vector<uint8_t> bytes_of(const void* p, std::size_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  return {b, b + n};
}

const TypeCase kTypes[] = {
    {"int", TML_VAR_INT,
     [](int which) {
       const int32_t v = which == 0 ? -7 : 123456;
       return bytes_of(&v, sizeof v);
     },
     [](const void* v) { return std::to_string(*static_cast<const int32_t*>(v)); }},
    {"string", TML_VAR_STRING,
     [](int which) {
       const char* s = which == 0 ? "old" : "new value";
       return bytes_of(s, std::strlen(s) + 1);
     },
     [](const void* v) { return std::string(static_cast<const char*>(v)); }},
    {"opaque", TML_VAR_OPAQUE,
     [](int which) {
       static const uint8_t a[] = {1, 2};
       static const uint8_t b[] = {9, 8, 7};
       const tml_opaque op = which == 0 ? tml_opaque{2, const_cast<uint8_t*>(a)}
                                        : tml_opaque{3, const_cast<uint8_t*>(b)};
       return bytes_of(&op, sizeof op);  // points at static bytes
     },
     [](const void* v) {
       const auto* op = static_cast<const tml_opaque*>(v);
       std::string s;
       for (int i = 0; i < op->length; ++i) s += std::to_string(op->bytes[i]) + ".";
       return s;
     }},
    {"date", TML_VAR_DATE,
     [](int which) {
       const tml_datetime dt = which == 0 ? tml_datetime{2011, 12, 31, 23, 59, 59, 0, 2}
                                          : tml_datetime{2012, 2, 29, 24, 0, 0, 999, -12};
       return bytes_of(&dt, sizeof dt);
     },
     [](const void* v) {
       const auto* d = static_cast<const tml_datetime*>(v);
       char buf[64];
       std::snprintf(buf, sizeof buf, "%d-%d-%d %d:%d:%d.%d z%d", d->year, d->month, d->day, d->hours,
                     d->min, d->sec, d->msec, d->zone);
       return std::string(buf);
     }},
};

class UndoCommit : public VarlibTest, public ::testing::WithParamInterface<TypeCase> {
 protected:
  void SetUp() override {
    VarlibTest::SetUp();
    scope = scope_of("SRV1");
    service_set_current_id("SRV1");
    old_value = GetParam().value(0);
    new_value = GetParam().value(1);
  }

  std::string shown(const std::vector<uint8_t>& v) const { return GetParam().show(v.data()); }
  std::string current(const char* name) const {
    auto v = VarlibRead(scope, name);
    if (!v) return "error " + std::to_string(v.error());
    return *v == nullptr ? "none" : GetParam().show(*v);
  }
  void declare(const char* name, int vltile) {
    ASSERT_EQ(0, VarlibAddToScope(scope, name, GetParam().type, old_value.data(), GetParam().type, 24,
                                  vltile, nullptr));
  }

  tml_scope* scope = nullptr;
  std::vector<uint8_t> old_value, new_value;
};

TEST_P(UndoCommit, UndoRestoresCommitKeeps) {
  for (const int vltile : {256, 512, 1024}) {
    const std::string name = std::string("v").append(std::to_string(vltile));
    declare(name.c_str(), vltile);
    ASSERT_EQ(0, VarlibCommit(scope));

    // A write followed by undo restores the old value.
    ASSERT_EQ(0, VarlibWrite(scope, name.c_str(), new_value.data()));
    EXPECT_EQ(shown(new_value), current(name.c_str()));
    ASSERT_EQ(0, VarlibUndo(scope));
    EXPECT_EQ(shown(old_value), current(name.c_str())) << vltile;

    // With an undo point taken first, the same.
    ASSERT_EQ(0, VarlibWrite(scope, name.c_str(), new_value.data()));
    ASSERT_EQ(0, VarlibBackup(scope));
    EXPECT_EQ(shown(new_value), current(name.c_str()));  // the undo copy is read meanwhile
    ASSERT_EQ(0, VarlibWrite(scope, name.c_str(), old_value.data()));
    ASSERT_EQ(0, VarlibUndo(scope));
    EXPECT_EQ(shown(new_value), current(name.c_str())) << vltile;

    // Commit, then undo: the new value stays, also after another change
    // elsewhere marks the scope again.
    ASSERT_EQ(0, VarlibCommit(scope));
    ASSERT_EQ(0, declare_int(scope, "other", 1));
    ASSERT_EQ(0, VarlibUndo(scope));
    EXPECT_EQ(shown(new_value), current(name.c_str())) << vltile;
  }
}

TEST_P(UndoCommit, UndoReachesTheSystemScope) {
  ASSERT_EQ(0, VarlibAddToScope(system_scope, "sys", GetParam().type, old_value.data(), GetParam().type,
                                16 | 8 | 2 | 1, 0, nullptr));
  ASSERT_EQ(0, VarlibCommit(system_scope));
  ASSERT_EQ(0, VarlibBackup(scope));
  ASSERT_EQ(0, VarlibWrite(scope, "sys", new_value.data()));  // lands on the system value
  EXPECT_EQ(shown(new_value), current("sys"));
  ASSERT_EQ(0, VarlibUndo(scope));
  EXPECT_EQ(shown(old_value), current("sys"));
  ASSERT_EQ(0, VarlibWrite(scope, "sys", new_value.data()));
  ASSERT_EQ(0, VarlibCommit(scope));
  ASSERT_EQ(0, VarlibUndo(scope));
  EXPECT_EQ(shown(new_value), current("sys"));
}

TEST_P(UndoCommit, CommittedValuesSurviveARestart) {
  declare("kept", 0);
  ASSERT_EQ(0, VarlibWrite(scope, "kept", new_value.data()));
  ASSERT_EQ(0, VarlibCommit(scope));
  restart();
  scope = scope_of("SRV1");
  EXPECT_EQ(shown(new_value), current("kept"));
}

INSTANTIATE_TEST_SUITE_P(Types, UndoCommit, ::testing::ValuesIn(kTypes),
                         [](const auto& p) { return std::string(p.param.label); });

class Flags : public VarlibTest {};

TEST_F(Flags, EqualWritesMarkNothing) {
  tml_scope* scope = scope_of("SRV1");
  ASSERT_EQ(0, declare_string(scope, "s", "a"));
  ASSERT_EQ(0, VarlibCommit(scope));
  EXPECT_FALSE(scope->modified);
  ASSERT_EQ(0, VarlibWrite(scope, "s", "b"));
  EXPECT_TRUE(scope->modified);
  EXPECT_TRUE(scope->need_sync);
  EXPECT_FALSE(scope->just_created);
  ASSERT_EQ(0, VarlibCommit(scope));
  ASSERT_EQ(0, VarlibWrite(scope, "s", "b"));
  EXPECT_FALSE(scope->modified);
  EXPECT_FALSE(scope->need_sync);
}

TEST_F(Flags, VolatileWritesNeedNoSave) {
  tml_scope* scope = scope_of("SRV1");
  ASSERT_EQ(0, declare_int(scope, "v", 1, 24, 1));
  ASSERT_EQ(0, VarlibCommit(scope));
  const int32_t two = 2;
  ASSERT_EQ(0, VarlibWrite(scope, "v", &two));
  EXPECT_TRUE(scope->modified);
  EXPECT_FALSE(scope->need_sync);
  ASSERT_EQ(0, VarlibCommit(scope));
  EXPECT_FALSE(scope->modified);
  const int32_t three = 3;
  ASSERT_EQ(0, VarlibWrite(scope, "v", &three));
  ASSERT_EQ(0, VarlibUndo(scope));
  EXPECT_EQ(2, read_int(scope, "v"));
}

TEST_F(Flags, DateWritesAreValidated) {
  tml_scope* scope = scope_of("SRV1");
  const tml_datetime ok{2012, 2, 29, 10, 0, 0, 0, 0};
  ASSERT_EQ(0, VarlibAddToScope(scope, "d", TML_VAR_DATE, &ok, TML_VAR_DATE, 24, 0, nullptr));
  struct Case {
    tml_datetime dt;
    int rc;
  };
  const Case cases[] = {
      {{2011, 2, 29, 0, 0, 0, 0, 0}, VARLIB_ERR_DATE_DAY},
      {{1900, 2, 29, 0, 0, 0, 0, 0}, VARLIB_ERR_DATE_DAY},
      {{2000, 2, 29, 0, 0, 0, 0, 0}, 0},
      {{2000, 13, 1, 0, 0, 0, 0, 0}, VARLIB_ERR_DATE_MONTH},
      {{2000, 1, 1, 25, 0, 0, 0, 0}, VARLIB_ERR_DATE_HOUR},
      {{2000, 1, 1, 24, 0, 1, 0, 0}, VARLIB_ERR_DATE_MIDNIGHT},
      {{2000, 1, 1, 1, 60, 0, 0, 0}, VARLIB_ERR_DATE_MINUTES},
      {{2000, 1, 1, 1, 0, 60, 0, 0}, VARLIB_ERR_DATE_SECONDS},
      {{2000, 1, 1, 1, 0, 0, 1000, 0}, VARLIB_ERR_DATE_MSEC},
      {{2000, 1, 1, 1, 0, 0, 0, 14}, VARLIB_ERR_DATE_ZONE},
      {{0, 0, 0, 0, 0, 0, 0, 0}, 0},  // the empty date
  };
  for (const Case& c : cases) {
    ASSERT_EQ(0, VarlibWrite(scope, "d", &ok));
    EXPECT_EQ(c.rc, VarlibWrite(scope, "d", &c.dt)) << c.dt.year << "-" << int(c.dt.month);
    if (c.rc != 0) {
      EXPECT_EQ(2012, static_cast<const tml_datetime*>(VarlibRead(scope, "d").value())->year);
    }
  }
}

}  // namespace
