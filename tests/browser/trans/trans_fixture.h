// Transactions against the in-process gateway: a store with the system
// variables the steps read, the active service "SRV1" with its transaction
// variables, and the record files started.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "browser/trans/trans.h"
#include "browser/trans/trans_errors.h"
#include "browser/trans/trans_rec.h"
#include "browser/trans/trans_rec_file.h"
#include "browser/trans/trans_state.h"
#include "browser/trans/trans_steps.h"
#include "tests/browser/http/gateway_peer.h"
#include "utils/common/byte_order.h"
#include "varlib/logic/valref.h"

class TransTest : public http_test::PipelineTest {
 protected:
  using Bytes = http_test::Bytes;
  static inline tml_scope* scope = nullptr;

  void SetUp() override {
    PipelineTest::SetUp();
    declare_system_vars();
    scope = scope_of("SRV1");
    ASSERT_NE(nullptr, scope);
    for (const char* name : {"transaction.id", "transaction.amount", "transaction.amount2", "transaction.minor",
                             "transaction.errorcode", "transaction.recon.startid", "transaction.recon.endid",
                             "transaction.recon.txncount", "transaction.message.id"})
      ASSERT_EQ(0, declare_int(scope, name, 0, 24, 1024)) << name;
    for (const char* name : {"transaction.type", "transaction.currency", "transaction.authcode",
                             "transaction.errormessage", "transaction.message.resend"})
      ASSERT_EQ(0, declare_string(scope, name, "", 24, 1024)) << name;
    const tml_datetime when{2012, 5, 24, 10, 0, 7, 0, 0};
    for (const char* name : {"transaction.date", "transaction.message.date"})
      ASSERT_EQ(0, VarlibAddToScope(scope, name, TML_VAR_DATE, &when, TML_VAR_DATE, 24, 1024, nullptr));
    ASSERT_EQ(0, VarlibAddToScope(scope, "reconcil.storage", TML_VAR_OPAQUE, nullptr, TML_VAR_OPAQUE, 24, 1024,
                                  nullptr));
    ASSERT_EQ(0, TransInit());
  }
  // The kept record file is closed before the simulated disk goes: its
  // handle could name another file in the next test.
  void TearDown() override {
    trans_glob().reset();
    PipelineTest::TearDown();
  }

  // The system variables the steps read, which a power-on does not keep.
  static void declare_system_vars() {
    ASSERT_EQ(0, declare_int(system_scope, "cvbr.unique_id", 0));
    ASSERT_EQ(0, declare_int(system_scope, "cvbr.post_id", 0));
    ASSERT_EQ(0, declare_string(system_scope, "cvbr.submit_mode", "online"));
  }
  static void set_int(const char* name, int32_t value) { ASSERT_LE(0, VarlibWrite(scope, name, &value)); }
  static void set_text(const char* name, const char* value) { ASSERT_LE(0, VarlibWrite(scope, name, value)); }
  static void set_storage(const Bytes& bytes) {
    Bytes copy = bytes;
    const tml_opaque o{static_cast<uint16_t>(copy.size()), copy.empty() ? nullptr : copy.data()};
    ASSERT_LE(0, VarlibWrite(scope, "reconcil.storage", &o));
  }
  static Bytes storage() {
    auto v = VarlibRead(scope, "reconcil.storage");
    if (!v || *v == nullptr) return {};
    const auto* o = static_cast<const tml_opaque*>(*v);
    return o->bytes == nullptr ? Bytes{} : Bytes(o->bytes, o->bytes + o->length);
  }

  // An authorised transaction of `type`, `currency` and `amount`.
  static void authorised(const char* type, const char* currency, int32_t amount) {
    set_text("transaction.type", type);
    set_text("transaction.currency", currency);
    set_int("transaction.amount", amount);
    ASSERT_EQ(0, txn_confirm(scope, TXN_CONF_AUTHORIZED));
  }

  // The transactions' storage on the host.
  static std::filesystem::path trans_dir() { return "trans"; }
  static bool has_file(const std::string& name) { return std::filesystem::exists(trans_dir() / name); }
  static Bytes file(const std::string& name) {
    std::ifstream in(trans_dir() / name, std::ios::binary | std::ios::ate);
    if (!in) return {};
    Bytes out(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return out;
  }
  static void put(const std::string& name, const Bytes& bytes) {
    std::ofstream out(trans_dir() / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  static uint32_t used(const Bytes& f) { return f.size() < 4 ? 0 : zuk::le::read32(f); }
  // A record file holding `recs`; with `end`, the END byte after them.
  static Bytes record_file(const std::vector<Bytes>& recs, bool end) {
    Bytes f(TRANS_FILE_SIZE, 0);
    uint32_t at = TRANS_FILE_EMPTY;
    for (const Bytes& r : recs) {
      std::copy(r.begin(), r.end(), f.begin() + at);
      at += static_cast<uint32_t>(r.size());
    }
    zuk::le::write32(f, 0, at);
    const uint8_t head[] = {0x03, 0x01, 0x04, 0x00, 0x7F};
    std::copy(std::begin(head), std::end(head), f.begin() + 4);
    if (end) f[at] = 0x01;
    return f;
  }
  // A record with `n` as its id and `fill` bytes of padding in its type.
  static Bytes record(int n, std::size_t fill = 0) {
    return cat({{0x00, 0x01, 0x86, 0x00, 0x00, 0x17}, str(std::to_string(n)), {0x00, 0x00, 0x36},
                str(std::string(fill, 'x')), {0x01}});
  }
  // The document a record file is sent as.
  static Bytes document(const Bytes& f) { return Bytes(f.begin() + 4, f.begin() + used(f) + 1); }

  // The records of a record file, in order.
  static std::vector<Bytes> records(const Bytes& f) {
    std::vector<Bytes> out;
    const uint32_t end = std::min<uint32_t>(used(f), static_cast<uint32_t>(f.size()));
    const Bytes start{0x00, 0x01, 0x86, 0x00, 0x00, 0x17, 0x03};
    auto at = f.begin() + std::min<long>(9, static_cast<long>(end));
    while (at < f.begin() + end) {
      const auto next = std::search(at + 1, f.begin() + end, start.begin(), start.end());
      out.emplace_back(at, next);
      at = next;
    }
    return out;
  }
  static std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(trans_dir())) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  // The gateway's reply taking a record file: its reconciliation answer
  // "ok".
  static Bytes file_taken_reply() {
    static const Bytes ok{0x03, 0x01, 0x04, 0x00, 0xAF, 0x3E, 0x03, 'o', 'k', 0x00, 0x01};
    return http_test::PipelineTest::reply("text/xml", as_text(ok));
  }

  // A text of `s` with its 0 byte, as the documents write it.
  static Bytes str(std::string_view s) {
    Bytes out{0x03};
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
    return out;
  }
  static std::string_view as_text(const Bytes& b) {
    return {reinterpret_cast<const char*>(b.data()), b.size()};
  }
  static Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  }
};
