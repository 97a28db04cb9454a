// Walks the body records of a compiled screen image record by record with the
// image readers, into a flat list that tests compare: one item per record,
// with its nesting depth, its tag and a short text ("a b" for a text record,
// the variable name, the caption...). A record a reader refuses, or a
// container whose END does not match what its children use, stops the walk
// with `fault` set.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "browser/tmlparse/scr_body.h"
#include "browser/tmlparse/scr_header.h"
#include "browser/tmlparse/scr_table.h"

struct scr_walk_item {
  // 0 for a record at the top of the walk. For a table at depth 0, rows are at 1, cells at 2 and
  // the records in a cell at 3.
  int depth = 0;
  uint8_t tag = 0;
  // An owned copy, so the items can outlive the image they were read from.
  std::string text;
};

class ScrBodyWalk {
 public:
  std::vector<scr_walk_item> items;
  // Empty while the walk is good; otherwise it names what failed first and, except for a refused
  // header, the cursor position at that moment.
  std::string fault;

  // The body of a display or print screen (empty for other kinds).
  static ScrBodyWalk screen(std::span<const uint8_t> image) {
    ScrBodyWalk w;
    const auto header = scr_read_header(image);
    if (!header) {
      w.fault = "header";
      return w;
    }
    // A body offset of 0 means the screen has none, which leaves both the items and the fault
    // empty.
    if (header->body == 0) return w;
    ScrCursor c(image, header->body);
    // The walk goes on to the end of the image, so it relies on the body being the last section.
    w.range(c, image.size(), 0);
    return w;
  }
  // A bare run of records from `pos` to `end`.
  static ScrBodyWalk run(std::span<const uint8_t> image, std::size_t pos, std::size_t end) {
    // `end` must not lie beyond the image, because record() reads the tag at the cursor without a
    // bounds check of its own.
    ScrBodyWalk w;
    ScrCursor c(image, pos);
    w.range(c, end, 0);
    return w;
  }

  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& i : items) {
      if (i.tag == SCR_TAG_TEXT) out.push_back(i.text);
    }
    return out;
  }
  std::vector<uint8_t> tags() const {
    std::vector<uint8_t> out;
    for (const auto& i : items) out.push_back(i.tag);
    return out;
  }

 private:
  void add(int depth, uint8_t tag, std::string text = {}) { items.push_back({depth, tag, std::move(text)}); }

  // Keeps the first fault, since later ones are mostly its consequences. The result is false once
  // any fault is set, even if `ok` is true, so a caller also stops after a failure deeper down.
  bool check(bool ok, const char* what, ScrCursor& c) {
    if (!ok && fault.empty()) fault = std::string(what) + " at " + std::to_string(c.pos());
    return ok && fault.empty();
  }

  void children(ScrCursor& c, std::size_t end, int depth) {
    // An END still at 0, or one behind the cursor, is refused here, as is one past the image;
    // record() can then read tags up to `end`.
    if (!check(end >= c.pos() && end <= c.image().size(), "END", c)) return;
    range(c, end, depth + 1);
    // A last child that runs past END is caught here: with END at 50 and a child that stops at 52,
    // the fault is "children at 52".
    if (check(c.pos() == end, "children", c)) c.seek(end);
  }

  // Ends at the first position at or past `end`. Whether the last record stopped exactly there is
  // left to the caller, as in children().
  void range(ScrCursor& c, std::size_t end, int depth) {
    while (fault.empty() && c.pos() < end) record(c, depth);
  }

  // Rows and cells have readers of their own and are not dispatched by tag, so they are walked
  // here; only the contents of a cell go back through children().
  void table(ScrCursor& c, int depth) {
    auto t = scr_read_table(c);
    if (!check(bool(t), "table", c)) return;
    add(depth, SCR_TAG_TABLE,
        "rules=" + std::to_string(t->head.rules) + " columns=" + std::to_string(t->columns.size()));
    while (fault.empty() && c.pos() < t->head.end) {
      auto row = scr_read_table_row(c);
      if (!check(bool(row), "row", c)) return;
      // 0xF0 for a row and 0xF1 for a cell are tags given by this walk, so that tags() shows the
      // table's structure.
      add(depth + 1, 0xF0);
      while (fault.empty() && c.pos() < row->end) {
        auto cell = scr_read_table_cell(c);
        if (!check(bool(cell), "cell", c)) return;
        // Rowspan x colspan, then horizontal/vertical alignment: a cell over two rows and one
        // column, both alignments 0, reads "2x1 0/0".
        add(depth + 2, 0xF1,
            std::to_string(cell->rowspan) + "x" + std::to_string(cell->colspan) + " " +
                std::to_string(cell->halign) + "/" + std::to_string(cell->valign));
        children(c, cell->end, depth + 2);
      }
      if (check(c.pos() == row->end, "row end", c)) c.seek(row->end);
    }
    check(c.pos() == t->head.end, "table end", c);
  }

  void record(ScrCursor& c, int depth) {
    const std::size_t at = c.pos();
    // Only looks at the tag. The cursor stays on it, because the reader chosen below starts from
    // the beginning of the record.
    const uint8_t tag = c.image()[at];
    switch (tag) {
      case SCR_TAG_BLOCK: {
        auto v = scr_read_block(c);
        if (!check(bool(v), "block", c)) return;
        // A container is added before its children are walked, so the list runs from outer to
        // inner in image order.
        add(depth, tag);
        return children(c, v->end, depth);
      }
      case SCR_TAG_IMAGE: {
        auto v = scr_read_image(c);
        if (check(bool(v), "image", c)) add(depth, tag, std::string(v->src.text));
        return;
      }
      case SCR_TAG_TEXT: {
        auto v = scr_read_text(c);
        if (check(bool(v), "text", c)) add(depth, tag, std::string(v->text));
        return;
      }
      case SCR_TAG_ANCHOR: {
        auto v = scr_read_anchor(c);
        if (!check(bool(v), "anchor", c)) return;
        add(depth, tag, std::string(v->href.text));
        return children(c, v->end, depth);
      }
      case SCR_TAG_TABLE:
        return table(c, depth);
      case SCR_TAG_GETVAR: {
        auto v = scr_read_variable(c);
        if (check(bool(v), "variable", c)) add(depth, tag, std::string(v->name));
        return;
      }
      case SCR_TAG_BADDATA: {
        auto v = scr_read_baddata(c);
        if (!check(bool(v), "baddata", c)) return;
        add(depth, tag, std::to_string(v->timeout.integer));
        return children(c, v->end, depth);
      }
      case SCR_TAG_INPUT: {
        auto v = scr_read_input(c);
        if (!check(bool(v), "input", c)) return;
        add(depth, tag, std::string(v->name));
        return children(c, v->end, depth);
      }
      case SCR_TAG_HR: {
        auto v = scr_read_hr(c);
        if (check(bool(v), "hr", c)) add(depth, tag);
        return;
      }
      case SCR_TAG_BUTTON: {
        auto v = scr_read_button(c);
        if (check(bool(v), "button", c)) add(depth, tag, std::string(v->caption));
        return;
      }
      case SCR_TAG_LOG: {
        auto v = scr_read_logview(c);
        if (check(bool(v), "log", c)) add(depth, tag, std::string(v->name));
        return;
      }
      case SCR_TAG_LIST: {
        auto v = scr_read_list(c);
        if (check(bool(v), "list", c)) add(depth, tag, std::string(v->name));
        return;
      }
      case SCR_TAG_PININPUT: {
        auto v = scr_read_pininput(c);
        if (check(bool(v), "pin input", c)) add(depth, tag);
        return;
      }
      default:
        // An unknown record has no reader to tell its length, so the walk cannot skip it and has
        // to stop.
        check(false, "unknown tag", c);
    }
  }
};
