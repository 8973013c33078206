// A text dump of a page's layout tree for golden tests: one line per block,
// text section, rule or page break, indented by depth; text sections show
// their text (special characters by name) and their font runs.
#pragma once

#include <cstdio>
#include <string>

#include "html/block.h"
#include "html/block_variants.h"
#include "html/form_controls.h"
#include "html/rules_and_breaks.h"
#include "html/section_list.h"
#include "html/table.h"
#include "html/text_section.h"

namespace qx::html {

// Characters that stand for something other than text are written as names, which keeps a section
// on one line and makes it readable in a golden file. Quotes are escaped so that they cannot be
// taken for the end of the text.
inline std::string DumpText(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case BreakChar: out += "<br>"; break;
      case ImageChar: out += "<img>"; break;
      case ControlChar: out += "<ctl>"; break;
      case NbspChar: out += "<nbsp>"; break;
      case '"': out += "\\\""; break;
      default: out += c;
    }
  }
  return out + "\"";
}

// Red is the lowest byte of the value, so the bytes are written in reverse: 0x0000FF becomes
// "#ff0000". The masks also drop the top byte.
inline std::string DumpColor(std::int32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  return buf;
}

// Only what differs from plain black text is added, so a simple run is just its start, font name
// and size, as in "@0 Arial 12". Changing which values are left out changes existing golden files.
inline std::string DumpFontRun(const TFontObj& run) {
  const TMyFont& f = *run.Font;
  std::string out = "@" + std::to_string(run.StartIndex) + " " + f.Name + " " + std::to_string(f.Size);
  if (f.Style & fsBold) out += " bold";
  if (f.Style & fsItalic) out += " italic";
  if (f.Style & fsUnderline) out += " underline";
  if (f.Style & fsStrikeOut) out += " strike";
  // Black is left out, and the top byte is masked off first so that it cannot make a black font
  // look coloured.
  if ((f.Color & 0xFFFFFF) != 0) out += " " + DumpColor(f.Color);
  if (run.Script != 0) out += run.Script == 1 ? " sub" : " sup";
  if (!run.Link().LinkUrl.empty()) out += " link=" + run.Link().LinkUrl;
  if (!run.Link().LinkTarget.empty()) out += " target=" + run.Link().LinkTarget;
  return out;
}

// Declared early because DumpSection and DumpCell call each other to go down the tree.
inline void DumpCell(const TCellBasic& cell, int depth, std::string& out);

// A form control: its kind, name, form (by place in the document) and what
// the page gave it.
inline std::string DumpControl(const TFormControlObj& c) {
  // The casts are tried in turn and the first match wins, so a class derived from another has to
  // be asked for before its base. The name "control" remains if none matches.
  std::string kind = "control";
  std::string extra;
  if (const auto* combo = dynamic_cast<const TListBoxFormControlObj*>(&c)) {
    // A combo box also passes the list box cast, so the two are told apart here and share the
    // printing of their options.
    kind = dynamic_cast<const TComboFormControlObj*>(&c) ? "combo" : "listbox";
    // An option with text One, value 1 and the selected mark comes out as "[One=1*]". An entry
    // without an option object has an empty value.
    for (const TOptionEntry& o : combo->Options)
      extra += " [" + o.Text + "=" + (o.Option ? o.Option->Value : "") + (o.Option && o.Option->Selected ? "*" : "") +
               "]";
  } else if (const auto* area = dynamic_cast<const TTextAreaFormControlObj*>(&c)) {
    kind = "textarea";
    extra = " " + DumpText(area->InitialText);
  } else if (dynamic_cast<const TEditFormControlObj*>(&c)) {
    kind = "edit";
  } else if (dynamic_cast<const TButtonFormControlObj*>(&c)) {
    kind = "button";
  } else if (dynamic_cast<const TCheckBoxFormControlObj*>(&c)) {
    kind = "checkbox";
  } else if (dynamic_cast<const TRadioButtonFormControlObj*>(&c)) {
    kind = "radio";
  }
  // The form's place in the owner's list is printed instead of its address, which would change
  // from run to run. It stays -1 if there is no owner or the form is not in its list.
  int form = -1;
  if (c.OwnerList)
    for (std::size_t i = 0; i < c.OwnerList->Forms.size(); ++i)
      if (c.OwnerList->Forms[i].get() == c.Form) form = static_cast<int>(i);
  return kind + " name=" + c.Name + " form=" + std::to_string(form) + extra;
}

// Each branch writes its own line and returns, so the first cast that fits decides. A new section
// type derived from one of these must be tested before it.
inline void DumpSection(const TSectionBase& s, int depth, std::string& out) {
  const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
  // Preformatted sections show their text only, without font runs or controls.
  if (const auto* pre = dynamic_cast<const TPreFormated*>(&s)) {
    out += indent + "pre " + DumpText(pre->Text) + "\n";
    return;
  }
  if (const auto* text = dynamic_cast<const TSection*>(&s)) {
    out += indent + "text " + DumpText(text->Text);
    // Alignment 1 and a clear value of 0 are taken as the usual case and left out, to keep the
    // dump short.
    if (text->Alignment != 1) out += " align=" + std::to_string(text->Alignment);
    if (text->ClearSides != 0) out += " clear=" + std::to_string(text->ClearSides);
    if (text->HasAnchor) out += " anchor";
    out += "\n";
    for (const auto& run : text->Fonts.Items) out += indent + "  " + DumpFontRun(*run) + "\n";
    for (const TFormControlObj* c : text->Controls().Items) out += indent + "  " + DumpControl(*c) + "\n";
    return;
  }
  if (const auto* rule = dynamic_cast<const THorzLine*>(&s)) {
    out += indent + "rule size=" + std::to_string(rule->Thickness) + " align=" + std::to_string(rule->RuleAlign) +
           (rule->NoShade ? " noshade" : "") + "\n";
    return;
  }
  if (const auto* table = dynamic_cast<const ThtmlTable*>(&s)) {
    out += indent + "table-section" + (table->Border ? " border" : "") + " padding=" +
           std::to_string(table->CellPadding) + " spacing=" + std::to_string(table->CellSpacing) + "\n";
    // A caption without content is treated as if there were none.
    if (table->Caption && !table->Caption->Content.Items.empty()) {
      out += indent + "  caption" + (table->CaptionOnTop ? "" : " bottom") + "\n";
      DumpCell(table->Caption->Content, depth + 2, out);
    }
    for (const auto& row : table->Rows) {
      out += indent + "  row\n";
      for (const auto& cell : row->Cells) {
        // A null slot is written out rather than skipped, so a cell's place in its row can still
        // be counted in the dump.
        if (!cell) {
          out += indent + "    (spanned)\n";
          continue;
        }
        // The span is columns first, then rows: "2x1" is a cell two columns wide.
        out += indent + "    cell span=" + std::to_string(cell->ColSpan) + "x" + std::to_string(cell->RowSpan) +
               " valign=" + std::to_string(cell->VAlign) + "\n";
        // Cell lines are indented two steps below the table, so their content goes in at three.
        DumpCell(cell->Content, depth + 3, out);
      }
    }
    return;
  }
  if (dynamic_cast<const TPage*>(&s)) {
    out += indent + "page\n";
    return;
  }
  if (const auto* block = dynamic_cast<const TBlock*>(&s)) {
    const TBlockBox& b = block->SourceBox;
    std::string line = indent + std::string(block->Content.OwnerTagName());
    if (const auto* li = dynamic_cast<const TBlockLI*>(block)) {
      // Indexed directly by the item's Bullet, with no range check. The names must stay in the
      // order of those values, and a new value needs an entry here.
      static const char* const bullets[] = {"blank", "circle", "decimal", "disc", "lower-alpha",
                                            "lower-roman", "none", "square", "upper-alpha", "upper-roman"};
      line += " kind=" + std::to_string(li->ListKind) + " n=" + std::to_string(li->ItemNumber) +
              " bullet=" + bullets[li->Bullet];
    }
    if (const auto* t = dynamic_cast<const TTableBlock*>(block)) line += " table-align=" + std::to_string(t->TableAlign);
    // The order is top, right, bottom, left, as in a CSS margin shorthand, and the values come
    // from SourceBox.
    line += " margins=" + std::to_string(b.MarginTop) + "," + std::to_string(b.MarginRight) + "," +
            std::to_string(b.MarginBottom) + "," + std::to_string(b.MarginLeft);
    if (block->BottomIsDefault) line += " bottom-default";
    if (block->MarkerRoom) line += " markers";
    if (block->FloatSide != kFloatNone) line += block->FloatSide == kFloatLeft ? " float-left" : " float-right";
    // TagClass is printed only if something follows its last dot, so a block without a class adds
    // nothing to the line.
    if (!block->TagClass().empty() && block->TagClass().back() != '.') line += " class=" + block->TagClass();
    out += line + "\n";
    DumpCell(block->Content, depth + 1, out);
    return;
  }
  // Reached by a section that fits none of the casts, so it still shows up in the dump instead of
  // vanishing.
  out += indent + "section\n";
}

inline void DumpCell(const TCellBasic& cell, int depth, std::string& out) {
  for (const auto& s : cell.Items) DumpSection(*s, depth, out);
}

// The list is itself a cell, so its sections start at depth 0 and the list gets no line of its
// own. An empty document gives an empty string.
inline std::string DumpTree(const TSectionList& list) {
  std::string out;
  DumpCell(list, 0, out);
  return out;
}

}  // namespace qx::html
