// The record format of the stored posts: header offsets, both versions, the
// scan of a whole file and the upgrade of version-1 records.
#include "browser/http/offline_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "utils/common/byte_order.h"

namespace {

using Image = std::vector<uint8_t>;

// The size counts header and request together, 600 + 5, so this header agrees only with a
// five-byte request such as "abcde".
offline_post_header sample() {
  offline_post_header h;
  h.size = 600 + 5;
  h.post_id = 0x01020304;
  h.time = 0x0A0B0C0D;
  offline_post_copy(h.uri, "/vas/post");
  offline_post_copy(h.sender, "/vas/form.tml");
  offline_post_copy(h.service_id, "SRV1");
  offline_post_copy(h.service_name, "Shop");
  offline_post_copy(h.desc, "coffee");
  return h;
}

// The request goes straight after the fixed header and h.size is written as given, never
// recomputed. A test can therefore build a record whose stated size disagrees with its bytes.
Image record_of(const offline_post_header& h, const std::string& request) {
  Image out(OFFLINE_POST_HEADER_SIZE);
  offline_post_header_write(h, std::span<uint8_t, OFFLINE_POST_HEADER_SIZE>(out.data(), OFFLINE_POST_HEADER_SIZE));
  out.insert(out.end(), request.begin(), request.end());
  return out;
}

// A version-1 record: the shared fields, one zero byte, the request.
Image v1_record(uint32_t id, const std::string& sid, const std::string& request) {
  // Zero fill matters here: the texts below are copied without a terminator, and the fields not
  // set, such as the time at 12, must read as zero.
  Image out(OFFLINE_POST_HEADER_V1_SIZE, 0);
  zuk::le::write16(out, 0, 1);
  zuk::le::write32(out, 4, static_cast<uint32_t>(OFFLINE_POST_HEADER_V1_SIZE + request.size()));
  zuk::le::write32(out, 8, id);
  std::memcpy(out.data() + 16, "/vas/old", 8);
  // The service id sits at 274 in both versions. Its length is not checked, so callers pass short
  // ids.
  std::memcpy(out.data() + 274, sid.data(), sid.size());
  out.insert(out.end(), request.begin(), request.end());
  return out;
}

// Reads up to the first zero byte, so the text at `at` must be terminated inside the image.
std::string text_at(const Image& b, std::size_t at) { return reinterpret_cast<const char*>(b.data() + at); }

TEST(OfflineRecord, HeaderFieldsSitAtTheirOffsets) {
  const Image r = record_of(sample(), "abcde");
  ASSERT_EQ(605u, r.size());
  EXPECT_EQ(3, zuk::le::read16(r, 0));
  EXPECT_EQ(0, zuk::le::read16(r, 2));
  EXPECT_EQ(605u, zuk::le::read32(r, 4));
  EXPECT_EQ(0x01020304u, zuk::le::read32(r, 8));
  EXPECT_EQ(0x0A0B0C0Du, zuk::le::read32(r, 12));
  EXPECT_EQ("/vas/post", text_at(r, 16));
  EXPECT_EQ("/vas/form.tml", text_at(r, 145));
  EXPECT_EQ("SRV1", text_at(r, 274));
  EXPECT_EQ("Shop", text_at(r, 307));
  EXPECT_EQ("coffee", text_at(r, 340));
  // The description takes 257 bytes from 340, terminator included, which ends at 597. Three zero
  // bytes fill the header up to 600.
  EXPECT_EQ(Image(3, 0), Image(r.begin() + 597, r.begin() + 600));
  const auto back = offline_post_header_read(r);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(0x01020304u, back->post_id);
  EXPECT_STREQ("coffee", back->desc);
}

// The name field holds 32 characters and a zero (307 + 33 = 340). Without that zero, text_at would
// run on into the description and the comparison would fail.
TEST(OfflineRecord, LongTextsAreCutAndTerminated) {
  offline_post_header h = sample();
  const std::string long_desc(400, 'd');
  offline_post_copy(h.desc, long_desc.c_str());
  offline_post_copy(h.service_name, std::string(40, 'n').c_str());
  const Image r = record_of(h, "");
  EXPECT_EQ(std::string(256, 'd'), text_at(r, 340));
  EXPECT_EQ(std::string(32, 'n'), text_at(r, 307));
}

TEST(OfflineRecord, ScanRefusesDamagedFiles) {
  const Image good = record_of(sample(), "abcde");
  Image two = good;
  two.insert(two.end(), good.begin(), good.end());
  std::vector<offline_record_span> out;
  ASSERT_EQ(0, offline_posts_scan(two, out));
  ASSERT_EQ(2u, out.size());
  // The second record starts where the first one's size ends, at 605.
  EXPECT_EQ(605u, out[1].offset);

  // Sizes that cannot be, written by the format's own writer.
  const auto sized = [](uint32_t size) {
    offline_post_header h = sample();
    h.size = size;
    return record_of(h, "abcde");
  };
  const Image zero = sized(0);
  // One byte less than the 600-byte header, so the record would end before its own request begins.
  const Image small = sized(599);
  Image version = good;
  // Version 2 lies between the two known versions, 1 and 3, so a plain range check would let it
  // through.
  zuk::le::write16(version, offline_post_at::version, 2);
  const struct {
    const char* name;
    Image image;
  } cases[] = {
      {"truncated record", Image(two.begin(), two.end() - 1)},
      {"truncated header", Image(good.begin(), good.begin() + 100)},
      {"size 0", zero},
      {"size inside its header", small},
      {"unknown version", version},
  };
  for (const auto& c : cases) {
    // One stale entry goes in first, so an empty vector afterwards shows that the failed scan
    // cleared it.
    out.assign(1, {});
    EXPECT_EQ(-32430, offline_posts_scan(c.image, out)) << c.name;
    EXPECT_TRUE(out.empty()) << c.name;
  }
  // An empty file is valid and holds no records.
  EXPECT_EQ(0, offline_posts_scan({}, out));
}

TEST(OfflineRecord, VersionOneRecordsAreReadAndUpgraded) {
  // A version-3 record between two old ones makes the scan step by each record's own size.
  Image image = v1_record(7, "SRV1", "first");
  const Image v3 = record_of(sample(), "abcde");
  image.insert(image.end(), v3.begin(), v3.end());
  const Image v1b = v1_record(8, "SRV2", "second!");
  image.insert(image.end(), v1b.begin(), v1b.end());

  std::vector<offline_record_span> out;
  ASSERT_EQ(0, offline_posts_scan(image, out));
  ASSERT_EQ(3u, out.size());
  EXPECT_EQ(1, out[0].header.version);
  EXPECT_STREQ("SRV1", out[0].header.service_id);
  // Version 1 stores no service name, so it reads as empty; the upgrade below turns it into
  // "unknown".
  EXPECT_STREQ("", out[0].header.service_name);

  bool changed = false;
  const auto up = offline_posts_upgrade(image, changed);
  ASSERT_TRUE(up.has_value());
  EXPECT_TRUE(changed);
  ASSERT_EQ(0, offline_posts_scan(*up, out));
  ASSERT_EQ(3u, out.size());
  for (const auto& r : out) EXPECT_EQ(3, r.header.version);
  // The size is recomputed for the longer header: 600 + 5 for "first".
  EXPECT_EQ(605u, out[0].header.size);
  EXPECT_STREQ("unknown", out[0].header.service_name);
  EXPECT_STREQ("/vas/old", out[0].header.uri);
  EXPECT_EQ(8u, out[2].header.post_id);
  EXPECT_EQ("first", std::string(up->begin() + 600, up->begin() + 605));
  // A record already at version 3 is carried over byte for byte; it follows the first one at 605
  // and ends at 1210.
  EXPECT_EQ(v3, Image(up->begin() + 605, up->begin() + 1210));
  EXPECT_EQ("second!", std::string(up->end() - 7, up->end()));

  // Starts as true, so false afterwards proves that the second upgrade set it and found nothing to
  // change.
  bool again = true;
  const auto same = offline_posts_upgrade(*up, again);
  ASSERT_TRUE(same.has_value());
  EXPECT_FALSE(again);
  EXPECT_EQ(*up, *same);
  EXPECT_FALSE(offline_posts_upgrade(Image(image.begin(), image.end() - 1), again).has_value());
}

}  // namespace
