// The loader's walk: where each record ends, which state follows it, and
// which containers it opens.
#include <algorithm>

#include "browser/rnm/CLoader.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"
#include "browser/rnm/rnm_readers.h"
#include "browser/tmlparse/scr_body.h"
#include "browser/tmlparse/scr_table.h"

namespace zuk::rnm {

namespace {

// What a body tag means to the two sides: the type reported to the caller and the state the loader
// enters once the tag is consumed.
struct TagEntry {
  ldr_obj_type type;
  ldr_state state;
};

// Body tags 0 to 12; inputs (7) and lists (11) are told apart by their fields.
constexpr TagEntry kTags[] = {
    {LDR_BLOCK, LDR_ST_BLOCK_BLOCK}, {LDR_IMAGE, LDR_ST_IMAGE}, {LDR_TEXT, LDR_ST_TEXT},
    {LDR_ANCHOR, LDR_ST_ANCHOR},     {LDR_TABLE, LDR_ST_TABLE}, {LDR_GETVAR, LDR_ST_GETVAR},
    {LDR_BADDATA, LDR_ST_BADDATA},   {LDR_INPUT, LDR_ST_INPUT}, {LDR_HR, LDR_ST_HR},
    {LDR_BUTTON, LDR_ST_BUTTON},     {LDR_LOG, LDR_ST_LOG},     {LDR_LIST, LDR_ST_LIST},
    {LDR_PININPUT, LDR_ST_PININPUT},
};
// The table is indexed by the tag itself, and tag_type checks the tag against SCR_TAG_MAX only, so
// a missing row would be read out of bounds.
static_assert(std::size(kTags) == SCR_TAG_MAX + 1);

TagEntry input_entry(int8_t type) {
  switch (type) {
    case INP_TEXTAREA:
      // The type differs from a plain input but the state does not need to: walk_record treats
      // both states alike.
      return {LDR_TEXTAREA, LDR_ST_INPUT};
    case INP_CHECKBOX:
    case INP_RADIO:
      return {LDR_CHECKRADIO, LDR_ST_CHECKRADIO};
    case INP_SIGNATURE:
      return {LDR_SIGNATURE, LDR_ST_SIGNATURE};
    default:
      return {LDR_INPUT, LDR_ST_INPUT};
  }
}

}  // namespace

// Looks at the record under the position without moving or recording an error; its callers do
// both. The end of the buffer counts as an error, since no tag is left to read.
ldr_obj_type CLoader::tag_type(ldr_state* next) const {
  if (pos() >= buf_len) return LDR_ERROR;
  const uint8_t tag = *p;
  if (tag > SCR_TAG_MAX) return LDR_ERROR;
  TagEntry entry = kTags[tag];
  ScrCursor c(image(), pos());
  if (tag == SCR_TAG_INPUT) {
    const auto input = scr_read_input(c);
    if (!input) return LDR_ERROR;
    entry = input_entry(static_cast<int8_t>(input->type));
  } else if (tag == SCR_TAG_LIST) {
    const auto list = scr_read_list(c);
    if (!list) return LDR_ERROR;
    // A single-choice list showing fewer than two rows is a drop-down: rows 1 gives a drop-down,
    // rows 5 a list. The byte is signed, so 0xFF counts as -1 and also gives a drop-down.
    if (list->multiple == 0 && static_cast<int8_t>(list->rows) < 2) entry = {LDR_DROP_DOWN, LDR_ST_DROP_DOWN};
  }
  *next = entry.state;
  return entry.type;
}

// Makes one step of the state machine: moves p, sets the state that follows and pushes the end of
// a container it enters. The result only tells success from failure, null meaning that an error is
// recorded; the record's own address is the position get_bin_data saved beforehand.
const uint8_t* CLoader::walk() {
  switch (state) {
    case LDR_ST_HEADER: {
      // The header exists only in the loader's own image, so this step is refused while a buffer
      // from add_buffer is being read.
      if (!scr_fbuf || buf_start != scr_fbuf.get() || scr_len < SCR_HEADER_SIZE) return fail();
      const int type = get_screen_type();
      if (type < 0 || type >= MAX_VALUE_SCREEN) return fail();
      // walk_props reads the type back from this global to decide where to go next.
      rnm_glob->scrtype = static_cast<ScrType>(type);
      // The whole image is the outermost container, so get_last_block_flag can also report the end
      // of the top level.
      if (!push_end(buf_len)) return nullptr;
      move_to(header16(SCR_HDR_SCREEN_PROPS), LDR_ST_SCR_PROPS);
      return p;
    }
    case LDR_ST_SCR_PROPS:
      return walk_props();
    case LDR_ST_SUBMIT_SCR_PROPS:
    case LDR_ST_TRANS_SCR_PROPS:
    case LDR_ST_CALLFUNC_SCR_PROPS:
    case LDR_ST_CALL_SCR_PROPS:
    case LDR_ST_EMPTY:
      state = LDR_ST_EOF;
      return p;
    case LDR_ST_FORM_SCR_PROPS:
      return walk_form_props();
    case LDR_ST_CARDS: {
      // The card offsets come from form, so walk_form_props must have succeeded first.
      if (!form || buf_start != scr_fbuf.get()) return fail();
      // Every card is read: the list runs to the prompt block or, without
      // one, to the end of the custom properties.
      const std::size_t kind = header16(SCR_HDR_KIND_PROPS);
      // With cards at 80 and a prompt at 120 the list ends at 120; without a prompt, custom
      // properties at 60 that are 100 bytes long make it end at 160.
      const std::size_t end =
          form->prompt_offset > card_offset
              ? std::size_t{form->prompt_offset}
              : kind + static_cast<std::size_t>(section_size(static_cast<uint16_t>(kind)));
      if (!push_end(end)) return nullptr;
      // Skips all the cards at once. The caller has their start from get_bin_data and can test its
      // own place against the pushed end by passing a pointer to get_last_block_flag.
      move_to(end, LDR_ST_BLOCK);
      return p;
    }
    case LDR_ST_PINPAD: {
      if (!form || !form->pinentry || buf_start != scr_fbuf.get()) return fail();
      const scr_pinentry_view& pin = *form->pinentry;
      // The prompt is a view into the image, so its distance from buf_start is its offset. A
      // 10-byte prompt at 200 gives 211 here, and the move below goes to 212.
      const auto after_prompt =
          static_cast<std::size_t>(reinterpret_cast<const uint8_t*>(pin.prompt.data()) - buf_start) +
          pin.prompt.size() + 1;
      move_to(after_prompt + 1, pin.has_content ? LDR_ST_PINDATA : LDR_ST_EOF);
      return p;
    }
    case LDR_ST_PINDATA: {
      if (!form || !form->pinentry || !form->pinentry->has_content || buf_start != scr_fbuf.get())
        return fail();
      // The content's blocks are read as an ordinary container that closes at the end of the pin
      // entry.
      if (!push_end(form->pinentry->end)) return nullptr;
      move_to(form->pinentry->blocks, LDR_ST_BLOCK);
      return p;
    }
    case LDR_ST_BLOCK: {
      ldr_state next = LDR_ST_EOF;
      if (tag_type(&next) == LDR_ERROR) return fail();
      // A bad-data record is read standing on its tag, wherever it is met.
      if (next != LDR_ST_BADDATA) ++p;
      state = next;
      return p;
    }
    case LDR_ST_EOF:
      // Nothing follows the end, so a caller has to stop at LDR_EOF; one more step records an
      // error.
      return fail();
    default:
      return walk_record();
  }
}

const uint8_t* CLoader::walk_props() {
  const auto type = static_cast<ScrType>(rnm_glob->scrtype);
  switch (type) {
    case EMPTY_SCREEN: {
      const bool logic = header16(SCR_HDR_SETVARS) != 0 || header16(SCR_HDR_STRTEMPLATES) != 0 ||
                         header16(SCR_HDR_LOGRECS) != 0;
      // An empty screen is reported as an object only if it has variables, templates or log
      // records to process; otherwise reading ends at once.
      state = logic ? LDR_ST_EMPTY : LDR_ST_EOF;
      return p;
    }
    case TFORM_SCREEN:
      move_to(header16(SCR_HDR_KIND_PROPS), LDR_ST_FORM_SCR_PROPS);
      return p;
    case CALLFUNC_SCREEN:
      move_to(header16(SCR_HDR_KIND_PROPS), LDR_ST_CALLFUNC_SCR_PROPS);
      return p;
    case SUBMIT_SCREEN:
      move_to(header16(SCR_HDR_KIND_PROPS), LDR_ST_SUBMIT_SCR_PROPS);
      return p;
    case TRANS_SCREEN:
      move_to(header16(SCR_HDR_KIND_PROPS), LDR_ST_TRANS_SCR_PROPS);
      return p;
    case CALL_SCREEN:
      move_to(header16(SCR_HDR_KIND_PROPS), LDR_ST_CALL_SCR_PROPS);
      return p;
    default: {
      // A screen without a body has nothing more: offset 0 is no record.
      const uint16_t body = header16(SCR_HDR_BODY);
      move_to(body, body != 0 ? LDR_ST_BLOCK : LDR_ST_EOF);
      return p;
    }
  }
}

const uint8_t* CLoader::walk_form_props() {
  auto view = scr_read_form(screen_image());
  // The offsets in the view count from the screen image, so they would be meaningless in another
  // buffer.
  if (!view || buf_start != scr_fbuf.get()) {
    rnm_glob->err.rnm_errno = view ? RNM_ERR_LOADER : rnm_reader_code(view.error());
    return nullptr;
  }
  try {
    form = std::move(*view);
  } catch (const std::bad_alloc&) {
    rnm_glob->err.rnm_errno = RNM_ERR_MEMORY;
    return nullptr;
  }
  card_offset = form->card_offset;
  pindpad_offset = form->pinentry_offset;
  prompt_offset = form->prompt_offset;
  const std::size_t kind = header16(SCR_HDR_KIND_PROPS);
  // The end is the default outcome; it stands when neither bad data, cards nor a pin entry begins
  // right after the fixed head.
  move_to(kind + SCR_FORM_HEAD_SIZE, LDR_ST_EOF);
  // What lies before the first of the three parts is a bad-data record.
  std::size_t first = kind + static_cast<std::size_t>(section_size(static_cast<uint16_t>(kind)));
  for (const uint16_t offset : {card_offset, pindpad_offset, prompt_offset}) {
    // An offset of 0 marks an absent part and must not take part in the minimum, or it would win
    // over the real ones.
    if (offset != 0) first = std::min<std::size_t>(first, offset);
  }
  // If the head ends at 70 and the cards start at 90, the bytes between are bad data; if the cards
  // start at 70, they are next.
  if (pos() < first)
    state = LDR_ST_BADDATA;
  else if (card_offset != 0 && pos() == card_offset)
    state = LDR_ST_CARDS;
  else if (pindpad_offset != 0 && pos() == pindpad_offset)
    state = LDR_ST_PINPAD;
  return p;
}

const uint8_t* CLoader::walk_record() {
  // Rows, cells and bad data are entered with the position on their first byte; for the other
  // records the tag has been consumed, so the reader must start one byte back.
  const bool tagged = state != LDR_ST_BADDATA && state != LDR_ST_TABLE_ROW && state != LDR_ST_TABLE_CELL;
  // Stepping back from 0 would wrap the unsigned offset.
  if (tagged && pos() == 0) return fail();
  ScrCursor c(image(), tagged ? pos() - 1 : pos());
  std::size_t end = 0;
  bool container = false;
  ldr_state next = LDR_ST_BLOCK;
  rnm_global& g = *rnm_glob;
  // Turns a reader's failure into the renderer's error code, so each case can simply return null.
  auto take = [&](const auto& result) {
    if (!result) g.err.rnm_errno = rnm_reader_code(result.error());
    return result.ok();
  };
  switch (state) {
    case LDR_ST_BLOCK_BLOCK: {
      const auto r = scr_read_block(c);
      if (!take(r)) return nullptr;
      end = r->end;
      container = true;
      break;
    }
    case LDR_ST_LOG:
      if (!take(scr_read_logview(c))) return nullptr;
      break;
    case LDR_ST_IMAGE:
      if (!take(scr_read_image(c))) return nullptr;
      break;
    case LDR_ST_HR:
      if (!take(scr_read_hr(c))) return nullptr;
      break;
    case LDR_ST_TEXT:
      if (!take(scr_read_text(c))) return nullptr;
      break;
    case LDR_ST_GETVAR:
      if (!take(scr_read_variable(c))) return nullptr;
      break;
    case LDR_ST_BADDATA: {
      const auto r = scr_read_baddata(c);
      if (!take(r)) return nullptr;
      end = r->end;
      container = true;
      break;
    }
    case LDR_ST_ANCHOR: {
      const auto r = scr_read_anchor(c);
      if (!take(r)) return nullptr;
      end = r->end;
      container = true;
      // Counted after the read succeeds, like the inputs, submits and pin inputs below, so a
      // malformed record does not add to the totals.
      ++g.num_of_anchors;
      break;
    }
    case LDR_ST_TABLE: {
      const auto r = scr_read_table(c);
      if (!take(r)) return nullptr;
      end = r->head.end;
      container = true;
      next = LDR_ST_TABLE_ROW;
      break;
    }
    case LDR_ST_TABLE_ROW: {
      const auto r = scr_read_table_row(c);
      if (!take(r)) return nullptr;
      end = r->end;
      container = true;
      // A table leads to a row, a row to a cell and a cell to blocks. The walk does not return
      // from blocks to a further row or cell by itself; the state has to be set for that, as
      // move_to does.
      next = LDR_ST_TABLE_CELL;
      break;
    }
    case LDR_ST_TABLE_CELL: {
      const auto r = scr_read_table_cell(c);
      if (!take(r)) return nullptr;
      end = r->end;
      container = true;
      break;
    }
    case LDR_ST_INPUT:
    case LDR_ST_SIGNATURE:
    case LDR_ST_TEXTAREA:
    case LDR_ST_CHECKRADIO: {
      const auto r = scr_read_input(c);
      if (!take(r)) return nullptr;
      ++g.num_of_inputs;
      // These are counted twice on purpose of the totals: once among all inputs and once on their
      // own.
      if (state == LDR_ST_CHECKRADIO) ++g.num_of_checkradio;
      // The input's bad-data record lies between its fields and its end.
      if (c.pos() < r->end) next = LDR_ST_BADDATA;
      break;
    }
    case LDR_ST_BUTTON: {
      const auto r = scr_read_button(c);
      if (!take(r)) return nullptr;
      if (r->type == INP_SUBMIT) ++g.num_of_submits;
      break;
    }
    case LDR_ST_LIST:
    case LDR_ST_DROP_DOWN:
      if (!take(scr_read_list(c))) return nullptr;
      ++g.num_of_inputs;
      break;
    case LDR_ST_PININPUT:
      if (!take(scr_read_pininput(c))) return nullptr;
      ++g.num_of_pin_inputs;
      break;
    default:
      return fail();
  }
  // Pushed before the move, so running out of memory leaves the position and state unchanged.
  if (container && !push_end(end)) return nullptr;
  // The cursor stands after the record's own fields, which for a container is its first content: a
  // block with fields up to 48 and an end of 200 continues at 48.
  move_to(c.pos(), next);
  return p;
}

}  // namespace zuk::rnm
