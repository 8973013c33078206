#include "html/style_sheet.h"

#include "platform/core/number_text.h"
#include "platform/core/text.h"

namespace qx::html {

// ---- the sheet --------------------------------------------------------------

void TStyleList::Clear() {
  entries_.clear();
  DefaultProps = nullptr;
  Sequence = 10;
}

std::string TStyleList::NextSequence() { return IntToStr(Sequence++); }

bool TStyleList::Find(std::string_view key, std::size_t& index) const {
  std::size_t lo = 0, hi = entries_.size();
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (CompareText(entries_[mid].first, key) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  index = lo;
  return lo < entries_.size() && CompareText(entries_[lo].first, key) == 0;
}

TProperties* TStyleList::FindProps(std::string_view key) const {
  std::size_t i;
  return Find(key, i) ? entries_[i].second.get() : nullptr;
}

void TStyleList::AddEntry(const std::string& key, std::unique_ptr<TProperties> props) {
  std::size_t i;
  Find(key, i);
  props->Tag = key;
  entries_.emplace(entries_.begin() + static_cast<std::ptrdiff_t>(i), key, std::move(props));
}

TProperties& TStyleList::AddCopy(const std::string& key, const TProperties& source) {
  auto p = std::make_unique<TProperties>();
  p->CopyValues(source);
  TProperties& ref = *p;
  AddEntry(key, std::move(p));
  return ref;
}

void TStyleList::SetLinkVariantColor(const std::string& name, std::int32_t color) {
  if (TProperties* p = FindProps("::" + name)) p->Values[piColor] = color;
}

void TStyleList::AddRule(const std::string& selector, std::string_view propName, const std::string& value) {
  int index;
  if (!FindPropIndex(propName, index)) return;
  TProperties* entry = FindProps(selector);
  std::unique_ptr<TProperties> fresh;
  if (!entry) {
    fresh = std::make_unique<TProperties>();
    entry = fresh.get();
  }
  switch (index) {
    case piBorderStyle:
      for (int i : {piBorderStyle, piBorderTopStyle, piBorderRightStyle, piBorderBottomStyle, piBorderLeftStyle})
        entry->Values[static_cast<std::size_t>(i)] = value;
      break;
    case piColor: {
      std::int32_t c;
      if (ParseColor(value, false, c)) {
        if (selector == ":link") {
          SetLinkVariantColor("hover", c);
          SetLinkVariantColor("visited", c);
        } else if (selector == ":visited") {
          SetLinkVariantColor("hover", c);
        }
        entry->Values[piColor] = c;
      }
      break;
    }
    case piBackgroundColor:
    case piBorderColor: {
      std::int32_t c;
      entry->Values[static_cast<std::size_t>(index)] = ParseColor(value, false, c) ? c : NoColor;
      break;
    }
    case piBorderTopStyle:
    case piBorderRightStyle:
    case piBorderBottomStyle:
    case piBorderLeftStyle:
      entry->Values[piBorderStyle] = value;
      entry->Values[static_cast<std::size_t>(index)] = value;
      break;
    case piVisibility:
      if (value == "visible")
        entry->Values[piVisibility] = std::int32_t{viVisible};
      else if (value == "hidden")
        entry->Values[piVisibility] = std::int32_t{viHidden};
      break;
    default: entry->Values[static_cast<std::size_t>(index)] = value;
  }
  if (fresh) AddEntry(selector, std::move(fresh));
  if (selector.find(":hover") != std::string::npos && Owner) Owner->SetLinksActive();
  if (selector == "a") AddRule("::link", propName, value);
}

void TStyleList::Initialize(const std::string& fontName, const std::string& preFontName, int fontSize,
                            std::int32_t fontColor, std::int32_t linkColor, std::int32_t visitedColor,
                            std::int32_t hoverColor, bool underlineLinks, int charset, int marginHeight,
                            int marginWidth) {
  Clear();
  DefaultPointSize = fontSize;
  auto make = [this](const std::string& key) -> TProperties& {
    auto p = std::make_unique<TProperties>();
    TProperties& ref = *p;
    AddEntry(key, std::move(p));
    return ref;
  };
  auto copies = [this](const TProperties& first, std::initializer_list<const char*> keys) {
    for (const char* k : keys) AddCopy(k, first);
  };
  auto set = [](TProperties& p, int i, PropValue v) { p.Values[static_cast<std::size_t>(i)] = std::move(v); };

  TProperties& def = make("default");
  set(def, piFontFamily, fontName);
  set(def, piFontSize, static_cast<double>(fontSize));
  set(def, piFontStyle, std::string("none"));
  set(def, piFontWeight, std::string("normal"));
  set(def, piTextAlign, std::string("left"));
  set(def, piTextDecoration, std::string("none"));
  set(def, piColor, fontColor);
  set(def, piMarginTop, marginHeight);
  set(def, piMarginBottom, marginHeight);
  set(def, piMarginLeft, marginWidth);
  set(def, piMarginRight, marginWidth);
  set(def, piVisibility, std::int32_t{viVisible});
  def.AssignCharset(charset);
  DefaultProps = &def;

  TProperties& link = make("::link");
  set(link, piColor, linkColor | HashColorFlag);
  set(link, piTextDecoration, std::string(underlineLinks ? "underline" : "none"));
  set(make("::visited"), piColor, visitedColor | HashColorFlag);
  set(make("::hover"), piColor, hoverColor | HashColorFlag);
  make("null");

  TProperties& pre = make("pre");
  set(pre, piFontFamily, preFontName);
  set(pre, piFontSize, fontSize * 10.0 / 12.0);
  set(pre, piFontStyle, std::string("none"));
  set(pre, piFontWeight, std::string("normal"));
  set(pre, piTextDecoration, std::string("none"));

  TProperties& p = make("p");
  set(p, piMarginTop, AutoParagraphMargin);
  set(p, piMarginBottom, AutoParagraphMargin);
  set(make("p 11pre"), piMarginTop, std::int32_t{0});

  TProperties& ul = make("ul");
  set(ul, piMarginLeft, std::int32_t{35});
  set(ul, piMarginTop, AutoParagraphMargin);
  set(ul, piMarginBottom, AutoParagraphMargin);
  set(ul, piListStyleType, std::string("blank"));
  copies(ul, {"ol", "menu", "dir"});

  TProperties& dl = make("dl");
  set(dl, piMarginLeft, std::int32_t{0});
  set(dl, piMarginTop, std::int32_t{0});
  set(dl, piMarginBottom, std::int32_t{0});
  set(dl, piListStyleType, std::string("none"));

  TProperties& dd = make("dd");
  set(dd, piMarginLeft, std::int32_t{40});
  set(dd, piMarginTop, std::int32_t{0});
  set(dd, piMarginBottom, std::int32_t{0});

  TProperties& bq = make("blockquote");
  set(bq, piMarginLeft, std::int32_t{35});
  set(bq, piMarginTop, AutoParagraphMargin);
  set(bq, piMarginBottom, std::int32_t{14});

  TProperties& code = make("code");
  set(code, piFontFamily, preFontName);
  set(code, piFontSize, std::string("0.833em"));
  copies(code, {"tt", "kbd", "samp"});

  TProperties& b = make("b");
  set(b, piFontWeight, std::string("bold"));
  copies(b, {"strong", "th"});

  TProperties& sup = make("sup");
  set(sup, piFontSize, std::string("75%"));
  copies(sup, {"sub"});

  set(make("big"), piFontSize, std::string("1.25em"));
  set(make("small"), piFontSize, std::string("0.75em"));
  set(make("table"), piTextAlign, std::string("none"));

  TProperties& i = make("i");
  set(i, piFontStyle, std::string("italic"));
  copies(i, {"em", "cite", "var", "address"});

  set(make("u"), piTextDecoration, std::string("underline"));
  TProperties& s = make("s");
  set(s, piTextDecoration, std::string("line-through"));
  copies(s, {"strike"});

  TProperties& center = make("center");
  set(center, piTextAlign, std::string("center"));
  copies(center, {"caption"});

  TProperties& input = make("input");
  set(input, piFontFamily, std::string("MS sans serif, sans-serif"));
  set(input, piFontSize, std::string("10pt"));
  set(input, piFontStyle, std::string("none"));
  set(input, piFontWeight, std::string("normal"));
  set(input, piTextAlign, std::string("left"));
  set(input, piTextDecoration, std::string("none"));
  set(input, piColor, fontColor);
  copies(input, {"select"});
  set(AddCopy("textarea", input), piFontFamily, preFontName);

  TProperties& hr = make("hr");
  set(hr, piMarginLeft, std::int32_t{0});
  set(hr, piMarginRight, std::int32_t{0});
  set(hr, piMarginTop, std::int32_t{10});
  set(hr, piMarginBottom, std::int32_t{10});

  const int kHeadingSizes[6] = {24, 18, 14, 12, 10, 8};
  for (int h = 0; h < 6; ++h) {
    TProperties& e = make("h" + IntToStr(h + 1));
    set(e, piFontSize, fontSize / 12.0 * kHeadingSizes[h]);
    set(e, piMarginTop, std::int32_t{19});
    set(e, piMarginBottom, std::int32_t{19});
    set(e, piFontWeight, std::string("bold"));
  }
}

// ---- matching ---------------------------------------------------------------

namespace {

struct TSimpleSelector {
  std::string Tag, Class, Id, Pseudo;
};

// Cuts a key into its simple selectors: the element first, then its
// ancestors from the innermost outwards (at most 10 components).
std::vector<TSimpleSelector> SplitSelector(const std::string& key) {
  std::vector<std::string> parts;
  std::string text = key;
  std::size_t blank;
  while ((blank = text.find(' ')) != std::string::npos && parts.size() < 9) {
    parts.push_back(text.substr(0, blank));
    text = Trim(text.substr(blank + 1));
  }
  parts.push_back(text);
  if (parts.size() >= 2) {
    std::string& second = parts[1];
    if (!second.empty()) second.erase(0, 1);
    std::size_t d = 0;
    while (d < second.size() && second[d] >= '0' && second[d] <= '9') ++d;
    second.erase(0, d);
  }
  std::vector<TSimpleSelector> out;
  out.reserve(parts.size());
  for (std::string& p : parts) {
    TSimpleSelector s;
    std::size_t at;
    if ((at = p.find(':')) != std::string::npos) {
      s.Pseudo = p.substr(at + 1);
      p.erase(at);
    }
    if ((at = p.find('#')) != std::string::npos) {
      s.Id = p.substr(at + 1);
      p.erase(at);
    }
    if ((at = p.find('.')) != std::string::npos) {
      s.Class = p.substr(at + 1);
      p.erase(at);
    }
    s.Tag = p;
    out.push_back(std::move(s));
  }
  return out;
}

bool Fits(const TSimpleSelector& c, const std::string& tag, const std::string& cls, const std::string& id,
          const std::string& pseudo) {
  return (c.Tag.empty() || c.Tag == tag) && (c.Class.empty() || c.Class == cls) && (c.Id.empty() || c.Id == id) &&
         (c.Pseudo.empty() || c.Pseudo == pseudo);
}

}  // namespace

void TProperties::Combine(TStyleList& styles, TPropStack& stack, const std::string& tag, const std::string& elemClass,
                          const std::string& elemId, const std::string& pseudo, const std::string& title,
                          const TProperties* inlineStyle) {
  const PropValue& size = Values[piFontSize];
  const double oldSize = IsRealValue(size) && std::get<double>(size) > 0 ? std::get<double>(size) : DefaultPointSize;
  const bool plain = pseudo != "hover" && pseudo != "visited";

  auto mergeMatching = [&](const std::string& key) {
    std::size_t i;
    if (!styles.Find(key, i)) return;
    MergeFrom(styles.PropsAt(i));
    for (++i; i < styles.Count() && styles.KeyAt(i) == key; ++i) MergeFrom(styles.PropsAt(i));
  };

  if (tag == "a" && !pseudo.empty()) mergeMatching("::" + pseudo);
  if (plain) mergeMatching(tag);
  if (!pseudo.empty()) mergeMatching(":" + pseudo);
  if (!elemClass.empty() && plain) {
    mergeMatching("." + elemClass);
    mergeMatching(tag + "." + elemClass);
  }
  if (!pseudo.empty()) mergeMatching(tag + ":" + pseudo);
  if (!elemClass.empty() && !pseudo.empty()) {
    mergeMatching("." + elemClass + ":" + pseudo);
    mergeMatching(tag + "." + elemClass + ":" + pseudo);
  }
  if (!elemId.empty()) {
    mergeMatching("#" + elemId);
    mergeMatching(tag + "#" + elemId);
    if (!elemClass.empty()) mergeMatching("." + elemClass + "#" + elemId);
    if (!pseudo.empty()) {
      mergeMatching("#" + elemId + ":" + pseudo);
      mergeMatching(tag + "#" + elemId + ":" + pseudo);
    }
    if (!elemClass.empty()) mergeMatching(tag + "." + elemClass + "#" + elemId);
    mergeMatching("." + elemClass + "#" + elemId + ":" + pseudo);
    mergeMatching(tag + "." + elemClass + "#" + elemId + ":" + pseudo);
  }

  // Contextual rules: ancestors are looked for from the entry below this one.
  const int self = stack.IndexOf(this);
  const int parentIndex = self >= 0 ? self - 1 : stack.Count() - 1;
  auto matchContextual = [&](const TProperties& entry) {
    const std::vector<TSimpleSelector> c = SplitSelector(entry.Tag);
    const bool result = c[0].Tag == tag || c[0].Class == elemClass || c[0].Pseudo == pseudo;
    if (result && c.size() > 1 && Fits(c[0], tag, elemClass, elemId, pseudo)) {
      std::size_t j = 1;  // 0-based: the next ancestor component to find
      for (int k = parentIndex; k >= 1 && j < c.size(); --k) {
        const TProperties& e = stack[k];
        if (Fits(c[j], e.Tag, e.ElemClass, e.ElemId, e.Pseudo)) {
          if (j == c.size() - 1) MergeFrom(entry);
          ++j;
        }
      }
    }
    return result;
  };
  for (const std::string& prefix : {tag, "." + elemClass, ":" + pseudo}) {
    std::size_t i;
    styles.Find(prefix, i);
    for (; i < styles.Count(); ++i) {
      const std::string& key = styles.KeyAt(i);
      if (key.compare(0, prefix.size(), prefix) != 0) break;
      if (!matchContextual(styles.PropsAt(i))) break;
    }
  }

  if (inlineStyle) MergeFrom(*inlineStyle);
  if (!IsRealValue(Values[piFontSize]) && !IsIntValue(Values[piFontSize]))
    Values[piFontSize] = FontSizeToPoints(TextOf(Values[piFontSize]), oldSize);

  Tag = tag;
  ElemClass = elemClass;
  ElemId = elemId;
  Pseudo = pseudo;
  InlineStyle = inlineStyle;
  if (!title.empty()) Title = title;
  if (pseudo == "link") {
    if (!LinkVariants) LinkVariants = std::make_unique<TFontInfoArray>();
    const int n = stack.IndexOf(this);
    HasLinkVariants = true;
    if (n >= 0) ComputeLinkVariants(styles, stack, n);
  }
}

void TProperties::ComputeLinkVariants(TStyleList& styles, TPropStack& stack, int n) {
  if (!LinkVariants) LinkVariants = std::make_unique<TFontInfoArray>();
  TProperties& link = stack[n];
  link.SetFontBackground();
  link.GetFontInfo(LinkVariants->Infos[0]);
  auto push = [&](int at, const std::string& pseudo, int infoIndex) {
    auto e = std::make_unique<TProperties>();
    TProperties& ref = *e;
    stack.Items.insert(stack.Items.begin() + at, std::move(e));
    ref.Inherit(stack[at - 1]);
    ref.Combine(styles, stack, link.Tag, link.ElemClass, link.ElemId, pseudo, link.Title, link.InlineStyle);
    ref.SetFontBackground();
    ref.GetFontInfo(LinkVariants->Infos[infoIndex]);
  };
  push(n + 1, "visited", 1);
  push(n + 2, "hover", 3);
  stack.Items.erase(stack.Items.begin() + n + 1, stack.Items.begin() + n + 3);
  push(n + 1, "hover", 2);
  stack.Items.erase(stack.Items.begin() + n + 1);
}

}  // namespace qx::html
