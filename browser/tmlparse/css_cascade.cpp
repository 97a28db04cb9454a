// css_apply: an element's style from its parent's and the matching rules.
#include <cstring>
#include <string_view>

#include "browser/tmlparse/css_style.h"
#include "utils/common/container_of.h"

namespace {

bool given(const char* s) {
  return s != nullptr && *s != '\0';
}

// Bit n of the mask says that props[n] was declared; a value whose bit is clear is not to be read.
bool has(const css_style_desc* desc, css_property_type prop) {
  return (desc->mask & (1u << prop)) != 0;
}

// Whether `selector` is `first`, then `sep` and `second` when `sep` is not 0.
bool selector_is(std::string_view selector, std::string_view first, char sep, std::string_view second) {
  if (sep == '\0') return selector == first;
  // The size test comes first: it keeps the index of the separator in range and stops `first` and
  // `second` from overlapping. For "p", '.' and "big" only a selector of 1 + 1 + 3 = 5 characters
  // goes on to be compared; an empty `first` gives ".big".
  return selector.size() == first.size() + 1 + second.size() && selector.starts_with(first) &&
         selector[first.size()] == sep && selector.ends_with(second);
}

// Merges every rule of the list with that selector and focus kind into `desc`.
bool merge_rules(const list_head* css_list, bool infocus, std::string_view first, char sep, std::string_view second,
                 css_style_desc* desc) {
  bool matched = false;
  // The list is circular and ends at its head. Rules are merged in list order, so of two with the
  // same selector the later one wins, property by property.
  for (const list_head* node = css_list->next; node != css_list; node = node->next) {
    const css_resource* rule = ZUK_CONTAINER_OF(node, css_resource, list);
    if ((rule->infocus != 0) != infocus || !selector_is(rule->selector, first, sep, second)) continue;
    matched = true;
    for (int prop = 0; prop < CSS_PROPERTY_COUNT; ++prop) {
      if ((rule->desc.mask & (1u << prop)) == 0) continue;
      desc->props[prop] = rule->desc.props[prop];
    }
    // The image addresses lie outside props, so the loop above does not carry them; they are
    // copied whole under the bit of their property.
    if (has(&rule->desc, CSS_BACKGROUND_IMAGE)) std::memcpy(desc->uris, rule->desc.uris, sizeof desc->uris);
    desc->mask |= rule->desc.mask;
  }
  return matched;
}

// Serves the plain and the focus format alike. A field whose property is not declared is left
// alone, which is how an inherited value survives.
void apply_format(const css_style_desc* desc, css_format* f) {
  const auto byte = [desc](css_property_type prop) { return static_cast<uint8_t>(desc->props[prop]); };
  // A true-colour value keeps its low byte: colour fields hold palette indexes.
  if (has(desc, CSS_COLOR)) f->color = static_cast<Color>(desc->props[CSS_COLOR]);
  if (has(desc, CSS_BACKGROUND_COLOR)) f->bgcolor = static_cast<Color>(desc->props[CSS_BACKGROUND_COLOR]);
  if (has(desc, CSS_FONT_SIZE)) f->font_size = byte(CSS_FONT_SIZE);
  if (has(desc, CSS_FONT_WEIGHT)) f->font_weight = byte(CSS_FONT_WEIGHT);
  if (has(desc, CSS_FONT_STYLE)) f->font_style = byte(CSS_FONT_STYLE);
  if (has(desc, CSS_FONT_FAMILY)) f->font_family = byte(CSS_FONT_FAMILY);
  if (has(desc, CSS_TEXT_DECORATION)) f->underline = byte(CSS_TEXT_DECORATION);
  if (has(desc, CSS_TEXT_ALIGN)) f->text_align = byte(CSS_TEXT_ALIGN);
  if (has(desc, CSS_VERTICAL_ALIGN)) f->vertical_align = byte(CSS_VERTICAL_ALIGN);
  if (has(desc, CSS_TEXT_INDENT)) f->text_indent = byte(CSS_TEXT_INDENT);
  if (has(desc, CSS_WIDTH)) f->width = static_cast<uint16_t>(desc->props[CSS_WIDTH]);
  if (has(desc, CSS_HEIGHT)) f->height = static_cast<uint16_t>(desc->props[CSS_HEIGHT]);
}

void apply_border(const css_style_desc* desc, css_border_format* b) {
  if (has(desc, CSS_BORDER_COLOR)) b->color = static_cast<Color>(desc->props[CSS_BORDER_COLOR]);
  if (has(desc, CSS_BORDER_STYLE)) b->style = static_cast<uint8_t>(desc->props[CSS_BORDER_STYLE]);
  if (has(desc, CSS_BORDER_WIDTH)) b->width = static_cast<uint16_t>(desc->props[CSS_BORDER_WIDTH]);
}

}  // namespace

// Clears `desc`, then lets each merge overwrite the one before. For element "p", class "big" and
// id "x" the order is p, .big, p.big, #x, p#x, so a colour from #x beats one from p.big even when
// p.big comes later in the sheet. The result tells css_apply whether any rule matched.
bool css_create_desc(const char* el, const char* cls, const char* id, bool infocus, const list_head* css_list,
                     css_style_desc* desc) {
  *desc = css_style_desc{};
  const std::string_view name = el != nullptr ? el : "";
  // From the weakest selector to the strongest, so that the stronger win.
  bool matched = merge_rules(css_list, infocus, name, '\0', {}, desc);
  if (given(cls)) {
    // The merge stands on the right of |=, which evaluates it even when `matched` is already true;
    // a short-circuiting || would drop the stronger rules.
    matched |= merge_rules(css_list, infocus, {}, '.', cls, desc);
    matched |= merge_rules(css_list, infocus, name, '.', cls, desc);
  }
  if (given(id)) {
    matched |= merge_rules(css_list, infocus, {}, '#', id, desc);
    matched |= merge_rules(css_list, infocus, name, '#', id, desc);
  }
  return matched;
}

void css_apply_desc(const css_style_desc* desc, const css_style_desc* desc_infocus, css_style* style) {
  // The first CSS_FRAME_COUNT property numbers double as indexes into margins, so the two orders
  // must stay in step.
  for (int side = 0; side < CSS_FRAME_COUNT; ++side) {
    if (has(desc, static_cast<css_property_type>(side))) style->margins[side] = static_cast<uint16_t>(desc->props[side]);
  }
  if (has(desc, CSS_WHITE_SPACE)) style->pre = static_cast<uint8_t>(desc->props[CSS_WHITE_SPACE]);
  apply_format(desc, &style->style);
  apply_border(desc, &style->border);
  if (has(desc, CSS_BACKGROUND_IMAGE)) std::memcpy(style->backgrnd.uri, desc->uris, sizeof style->backgrnd.uri);
  if (has(desc, CSS_BACKGROUND_REPEAT)) style->backgrnd.repeat = static_cast<uint8_t>(desc->props[CSS_BACKGROUND_REPEAT]);
  if (has(desc, CSS_BACKGROUND_ATTACHMENT)) {
    style->backgrnd.attachment = static_cast<uint8_t>(desc->props[CSS_BACKGROUND_ATTACHMENT]);
  }
  // Only the format and the border have a focus variant; margins, white space and background come
  // from `desc` alone.
  apply_format(desc_infocus, &style->style_infocus);
  apply_border(desc_infocus, &style->border_infocus);
}

// On entry `res` holds the style to inherit from. With is_inherited at 0 it is used as it stands;
// otherwise the properties that do not inherit are reset first. The flag is then set, so a style
// derived from this one gets that reset.
void css_apply(const char* el, const char* cls, const char* id, const list_head* css_list, css_style* res) {
  if (res->is_inherited != 0) css_style_default_inherited(res);
  res->is_inherited = 1;
  css_style_desc desc;
  css_style_desc desc_infocus;
  css_create_desc(el, cls, id, false, css_list, &desc);
  // The plain description stands in only when no focus rule matches at all; a single match
  // replaces it whole, not property by property.
  if (!css_create_desc(el, cls, id, true, css_list, &desc_infocus)) desc_infocus = desc;
  css_apply_desc(&desc, &desc_infocus, res);
}

void css_default_dimensions(css_format* format) {
  format->width = CSS_NOT_SET;
  format->height = CSS_NOT_SET;
}

void css_reset_bckgrnd_image(css_style* style) {
  style->backgrnd.uri[0] = '\0';
}

// Colour, font, alignment, indent and white space are not touched here and so pass from parent to
// child.
void css_style_default_inherited(css_style* style) {
  for (uint16_t& length : style->margins) length = CSS_NOT_SET;
  css_default_dimensions(&style->style);
  style->style.vertical_align = CSS_VALIGN_BASELINE;
  style->style.bgcolor = COLOR_TRANSP;
  style->border = css_border_format{COLOR_BLACK, CSS_BORDER_SOLID, 1};
  // Copied after the resets above, so that the focus format starts out equal to the plain one; the
  // wider focus border is likewise set after its copy.
  style->style_infocus = style->style;
  style->border_infocus = style->border;
  style->border_infocus.width = 2;
  css_reset_bckgrnd_image(style);
  style->backgrnd.repeat = 0;
  style->backgrnd.attachment = 0;
}

void css_style_default(css_style* style) {
  *style = css_style{};
  // Set before the call below, which copies the plain format into the focus one.
  style->style.color = COLOR_BLACK;
  style->style.font_size = CSS_FONT_SIZE_MEDIUM;
  css_style_default_inherited(style);
}
