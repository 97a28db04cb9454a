// The renderer's one global record: the error context and the state of the
// open screen. Cleared by every screen opening; the last error survives until
// then.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "browser/rnm/rnm_class.h"
#include "browser/tmlparse/scr_layout.h"

struct tml_scope;
struct rnm_cx;

namespace zuk::rnm {
class CLoader;
class CDrawable;
class CPixmap;
class CBgrndImage;
}  // namespace zuk::rnm

enum color_mode : int {
  COLOR_SCR = 0,
  MONOCHROME_SCR = 1,
};

// The longest resource address kept in the error context.
inline constexpr std::size_t RNM_RESOURCE_URI_MAX = 128;

struct rnm_err_cx {
  int rnm_errno = 0;
  int16_t u32_errcode = 0;
  char resource_uri[RNM_RESOURCE_URI_MAX + 1] = {};
  const zuk::rnm::Class* class_id = nullptr;

  // Copies `uri` cut to RNM_RESOURCE_URI_MAX characters.
  void set_resource_uri(const char* uri);
};

// An address to fetch with the screen's pictures.
struct uri_list_item {
  std::string uri;
  // The pixmap that queued it; its entry leaves the list with it.
  const void* owner = nullptr;
};
using uri_list = std::list<uri_list_item>;

// A checkbox group's variable; its inputs are the screen's, not owned.
struct var_name_ref {
  std::string name;
  int change_flag = 0;
  std::vector<zuk::rnm::CDrawable*> inputs;
};

// The resource callbacks; by default the page cache's.
struct get_rnm_res_cb {
  int (*is_cached)(const char* uri, int validate) = nullptr;
  int (*retrieve)(const char* uri) = nullptr;
  int (*retrieve_list)(uri_list* list) = nullptr;
  void (*free_link_list)(uri_list* list) = nullptr;
  int (*uri2data)(const char* uri, uint8_t** data) = nullptr;
};

// The page cache's callbacks, installed by every screen opening.
get_rnm_res_cb rnm_default_res_cb();

struct rnm_global {
  rnm_err_cx err;
  rnm_cx* root = nullptr;
  ScrType scrtype = EMPTY_SCREEN;
  color_mode c_mode = COLOR_SCR;
  int scr_width = 0;
  int scr_height = 0;
  int8_t inside_table = 0;
  int8_t disable_rendring = 0;
  int8_t offline_posts = 0;
  uint16_t cntr = 0;
  tml_scope* scope = nullptr;
  zuk::rnm::CLoader* loader = nullptr;
  // Non-owning: each element leaves its list when destroyed.
  std::vector<zuk::rnm::CDrawable*> inputs;
  std::list<var_name_ref> cb_vars;
  std::vector<zuk::rnm::CPixmap*> images;
  std::vector<zuk::rnm::CBgrndImage*> bgrnd_images;
  uri_list uri;
  int num_of_inputs = 0;
  int num_of_checkradio = 0;
  int num_of_submits = 0;
  int num_of_anchors = 0;
  int num_of_key_variants = 0;
  int num_of_pin_inputs = 0;
  get_rnm_res_cb getres_cb;

  // All zero and empty, the default callbacks installed.
  void reset();
};

extern rnm_global* const rnm_glob;
