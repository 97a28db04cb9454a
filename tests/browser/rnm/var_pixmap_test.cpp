// Pictures held in opaque variables.
#include <gtest/gtest.h>

#include <vector>

#include "browser/rnm/CImage.h"
#include "browser/rnm/CPositioner.h"
#include "browser/rnm/CVarPixmap.h"
#include "browser/rnm/rnm_errors.h"
#include "tests/browser/rnm/picture_fixture.h"

using namespace zuk::rnm;

namespace {

class VarPixmapTest : public PictureTest {
 protected:
  // Head and bytes share one buffer, with o->bytes pointing just past the head. The length field
  // has 16 bits, so a picture must stay below 65536 bytes.
  void opaque(const char* name, const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> value(TML_OPAQUE_HEAD + bytes.size());
    auto* o = reinterpret_cast<tml_opaque*>(value.data());
    o->length = static_cast<uint16_t>(bytes.size());
    o->bytes = value.data() + TML_OPAQUE_HEAD;
    std::copy(bytes.begin(), bytes.end(), o->bytes);
    ASSERT_EQ(0, VarlibAddToScope(rnm_glob->scope, name, TML_VAR_OPAQUE, o, TML_VAR_OPAQUE, 24, 256, nullptr));
  }
};

TEST_F(VarPixmapTest, NamesTheVariableAfterTheScheme) {
  // No such variable is declared here: making the pixmap only takes the name, and a missing
  // variable shows up first in get_image().
  auto pix = CVarPixmap::ctor("tmlvar://card.pic", nullptr);
  ASSERT_NE(nullptr, pix);
  EXPECT_STREQ("card.pic", pix->get_uri());
  EXPECT_EQ(1, pix->is_cached(1));
  EXPECT_TRUE(rnm_glob->uri.empty());
}

TEST_F(VarPixmapTest, EmptyValueIsTheEmptyPicture) {
  opaque("pic", {});
  auto pix = CVarPixmap::ctor("tmlvar://pic", nullptr);
  ASSERT_NE(nullptr, pix);
  ImageBuffer buf;
  const uint8_t* data = pix->get_image(buf);
  ASSERT_NE(nullptr, data);
  // The six bytes of the empty picture are written to the caller's buffer, so buf must outlive
  // data.
  EXPECT_EQ(buf.get(), data);
  EXPECT_EQ(6u, pix->img_size);
  EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 0, 0, 1}), std::vector<uint8_t>(data, data + 6));
  EXPECT_EQ(0, pix->load_header());
  EXPECT_EQ(0, pix->get_width());
  EXPECT_EQ(1, pix->get_bpp());
  EXPECT_EQ(0, rnm_glob->err.rnm_errno);
}

TEST_F(VarPixmapTest, ValueBytesAreTheStores) {
  const std::vector<uint8_t> image = picture(2, 2, 9);
  opaque("pic", image);
  auto pix = CVarPixmap::ctor("tmlvar://pic", nullptr);
  ASSERT_NE(nullptr, pix);
  ImageBuffer buf;
  const uint8_t* data = pix->get_image(buf);
  ASSERT_NE(nullptr, data);
  // A value with bytes is not copied to buf; data points at memory the caller does not own and
  // must not free.
  EXPECT_EQ(nullptr, buf.get());
  EXPECT_EQ(image.size(), pix->img_size);
  EXPECT_EQ(image, std::vector<uint8_t>(data, data + pix->img_size));
  EXPECT_EQ(0, pix->load_header());
  EXPECT_EQ(2, pix->get_width());
  EXPECT_EQ(8, pix->get_bpp());
}

TEST_F(VarPixmapTest, OnlyAnOpaqueVariableHoldsAPicture) {
  const char text[] = "x";
  ASSERT_EQ(0, VarlibAddToScope(rnm_glob->scope, "s", TML_VAR_STRING, text, TML_VAR_STRING, 24, 256, nullptr));
  struct Case {
    const char* uri;
    int code;
  };
  // Both failures return null and leave buf empty, so the error number alone tells a wrong type
  // from an unknown name.
  for (const Case& c : {Case{"tmlvar://s", RNM_ERR_IMAGE_VAR_TYPE}, Case{"tmlvar://none", RNM_ERR_VARLIB}}) {
    auto pix = CVarPixmap::ctor(c.uri, nullptr);
    ASSERT_NE(nullptr, pix);
    ImageBuffer buf;
    EXPECT_EQ(nullptr, pix->get_image(buf)) << c.uri;
    EXPECT_EQ(nullptr, buf.get());
    EXPECT_EQ(c.code, rnm_glob->err.rnm_errno) << c.uri;
  }
}

TEST_F(VarPixmapTest, AnImageOfAVariableShowsItsPicture) {
  opaque("pic", picture(12, 5, 9));
  BodyRecords b;
  b.u8(SCR_TAG_IMAGE).u8(255);
  for (int i = 0; i < 8; ++i) b.u16(0);
  b.u16(0).u16(0).u8(0).u8(0);
  put_ref(b, "tmlvar://pic");
  put_ref(b, "");
  CLoader& loader = read(b);
  // The loader has to step onto the image record before CImage::ctor can read it.
  ASSERT_EQ(LDR_IMAGE, loader.get_next_obj_type());
  auto posr = CPositioner::ctor();
  auto img = CImage::ctor(posr.get(), 0);
  ASSERT_NE(nullptr, img) << rnm_glob->err.rnm_errno;
  ASSERT_NE(nullptr, dynamic_cast<CVarPixmap*>(img->img.get()));
  posr->reset(0, 0, 200);
  EXPECT_LT(0, img->position(0, 0, 200)) << rnm_glob->err.rnm_errno;
  // The record gives zeros for its sizes, so 12 by 5 comes from the picture itself.
  EXPECT_EQ(12, img->width);
  EXPECT_EQ(5, img->height);
}

}  // namespace
