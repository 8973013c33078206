// A simulated element stack over a document's style sheet, as the document
// parser drives it: the base entry from the default rule, then one entry per
// open element (inherit, then combine the rules that apply).
#pragma once

#include <string>

#include "html/css_parser.h"
#include "html/style_properties.h"
#include "html/style_sheet.h"

namespace qx::html {

constexpr std::int32_t kLinkBlue = 0xFF0000;       // viewer's link colour
constexpr std::int32_t kVisitedPurple = 0x800080;  // viewer's visited colour
constexpr std::int32_t kHoverRed = 0x0000FF;       // viewer's hover colour

struct Cascade : TStyleOwner {
  TStyleList Sheet{this};
  TPropStack Stack;
  bool LinksActive = false;

  Cascade() { Restart(); }
  void SetLinksActive() override { LinksActive = true; }

  // A fresh default sheet (font size 12, black text) and base entry.
  void Restart() {
    Sheet.Initialize("Times New Roman", "Courier New", 12, 0, kLinkBlue, kVisitedPurple, kHoverRed, true, 0, 5, 10);
    Stack.Items.clear();
    Stack.Push().InitFromDefault(*Sheet.DefaultProps);
  }
  void Rules(const std::string& css) { ParseStyleSheetText(Sheet, css, ""); }

  TProperties& Open(const std::string& tag, const std::string& cls = "", const std::string& id = "",
                    const std::string& pseudo = "", const TProperties* inlineStyle = nullptr) {
    TProperties& p = Stack.Push();
    p.Inherit(Stack[Stack.Count() - 2]);
    p.Combine(Sheet, Stack, tag, cls, id, pseudo, "", inlineStyle);
    return p;
  }
  void Close() { Stack.Items.pop_back(); }
};

}  // namespace qx::html
