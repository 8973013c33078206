/*
 * Turns the text of an HTML page into blocks, sections and objects held by a section list.
 * Prepare() sets the state for one page and Release() ends it; in between, Next() fetches one
 * symbol at a time and ParseBody() and ParseElement() pick the handler for it. Styles lie on a
 * property stack whose top entry gives the look of what is built next, while text gathers in one
 * open section until CloseSection() hands it to the current cell. Reading symbols and adding
 * objects is checked against the page budget, and going over it throws, which ends the parse but
 * keeps what was built.
 */
#include "html/html_parser.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <stdexcept>

#include "html/block.h"
#include "html/block_variants.h"
#include "html/css_parser.h"
#include "html/floating_objects.h"
#include "html/html_fonts.h"
#include "html/image_map.h"
#include "html/page_budget.h"
#include "html/parser_symbol_sets.h"
#include "html/rules_and_breaks.h"
#include "html/section_list.h"
#include "html/text_section.h"
#include "html/url_functions.h"
#include "platform/core/code_pages.h"
#include "platform/core/paths.h"
#include "platform/core/streams.h"
#include "platform/core/text.h"

namespace qx::html {

// Adds the attributes to a new list in the order of the source; the caller owns the result.
std::unique_ptr<TAttributeList> CopyAttributes(const TAttributeList& source) {
  auto copy = std::make_unique<TAttributeList>();
  for (const TAttribute& a : source.Items()) copy->Add(a);
  return copy;
}

namespace {

// A missing attribute and one with empty text both give "", so code that must tell them apart
// calls Find() itself.
std::string AttributeText(const TAttributeList& attributes, THtmlSymbol symbol) {
  const TAttribute* a = attributes.Find(symbol);
  return a ? a->Text : std::string();
}

// A signed whole number at the start of a text (blanks skipped); false when none.
bool LeadingInteger(std::string_view text, int& value) {
  std::size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Without a digit after the optional sign, value keeps what it held. Text after the digits is
  // ignored: "-12px" gives -12.
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
  // Digits are taken only while the value is below 100000000, so the largest result is 999999999,
  // which fits an int. "12345678901" stops at 123456789.
  long long v = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && v < 100000000) v = v * 10 + (text[i++] - '0');
  value = static_cast<int>(negative ? -v : v);
  return true;
}

}  // namespace

// ---- set-up -----------------------------------------------------------------------

class THtmlParser::Scope {
 public:
  // Marks the parser as busy and counts the parse for this thread; the destructor undoes both on
  // each way out, exceptions included.
  explicit Scope(THtmlParser& p) : p_(p) {
    p_.running_ = true;
    ++ParsesRunning();
  }
  // running_ falls only after Release(), so a parse asked for during the tear-down is still
  // refused. Members are destroyed after this body, so the font memo lasts until the open section
  // has been closed.
  ~Scope() {
    p_.Release();
    p_.running_ = false;
    --ParsesRunning();
  }

 private:
  THtmlParser& p_;
  // The page's elements ask for the same few fonts again and again.
  TFontMemo fonts_;
};

// One counter for each thread, handed out by reference so that Scope can raise and lower it. It
// passes 1 when another parser starts on the thread while one is at work.
int& THtmlParser::ParsesRunning() {
  thread_local int running = 0;
  return running;
}

// The address of the budget is kept so that NothingDue(), which runs for each symbol read with a
// page open, can look up the limits directly.
THtmlParser::THtmlParser() : budget_(&PageBudget()) { SetFontSizes(12); }

THtmlParser::~THtmlParser() = default;

// Fills sizes 1 to 7 of both tables; slot 0 is left alone. The columns are meant for a base of 12
// and scale with it: a base of 10 makes size 3 equal to 10 * 12 / 12 = 10, and size 7 equal to 10
// * 36 / 12 = 30.
void THtmlParser::SetFontSizes(double baseSize) {
  static const int normal[7] = {8, 10, 12, 14, 18, 24, 36};
  static const int pre[7] = {7, 8, 10, 12, 15, 20, 30};
  for (int i = 0; i < 7; ++i) {
    FontSizes[i + 1] = baseSize * normal[i] / 12.0;
    PreFontSizes[i + 1] = baseSize * pre[i] / 12.0;
  }
}

// Resets all that one page could leave for the next. The order matters: the style list comes
// before the property stack, the stack before the body block, and the body before the first
// section, each being built from the one before.
void THtmlParser::Prepare(std::string_view text, TSectionList& list, TParseViewer& viewer) {
  list_ = &list;
  viewer_ = &viewer;
  sender_ = &viewer;
  // Until the body block exists the list itself is the current cell; further down the body's own
  // content takes its place.
  cell_ = &list;
  measure_ = std::make_unique<TPageMeasure>(&list);
  // The page's text stays with its viewer while the page does, made before
  // the measure began: it counts as what the page holds from the start.
  const auto textBytes = static_cast<std::int64_t>(text.size());
  if (!list.Printing && list.MeasureStart >= 0) {
    list.Charge(textBytes);
    list.HeldBefore += textBytes;
  }
  measureAt_ = kTextPerMeasure;
  sheetsLinked_.clear();
  // A list that already has styles, or default properties in them, keeps them; only what is
  // lacking is made.
  if (!list.Styles) list.Styles = std::make_unique<TStyleList>(&list);
  if (!list.Styles->DefaultProps)
    list.Styles->Initialize("Times New Roman", "Courier New", 12, 0, 0xFF0000, 0x800080, 0x0000FF, true, 0,
                            viewer.MarginHeight(), viewer.MarginWidth());
  SetFontSizes(DefaultPointSize > 0 ? DefaultPointSize : 12);
  if (!list.IDNames) list.IDNames = std::make_unique<TIDNameList>();
  tok_.IdNames = list.IDNames.get();
  tok_.KeepBlanks = false;
  tok_.TagCut = false;
  // Looks at list_ on each call instead of holding the list, so that a call made with no page open
  // finds room.
  tok_.RoomFor = [this](std::int64_t bytes) { return !list_ || !list_->OverCeiling(bytes); };

  stack_.Items.clear();
  inlineStyles_.clear();
  styleMemo_.Clear();
  // Entry 0 holds the page's defaults and stays for the whole parse: PopProperties() and
  // PopToTag() both stop at entry 1, so there is a top entry to read at any time.
  stack_.Push().InitFromDefault(*list.Styles->DefaultProps);

  converted_ = false;
  // These two escape sequences switch JIS text to its two-byte characters. Finding either one
  // converts the whole text before the tokenizer gets it.
  if (text.find("\x1B$@") != std::string_view::npos || text.find("\x1B$B") != std::string_view::npos) {
    tok_.Start(THtmlTokenizer::JisToShiftJis(text));
    converted_ = true;
    stack_[0].AssignCharset(128);
  } else {
    // Only a view is passed on here, so the caller's text must stay alive and unchanged until the
    // parse is over.
    tok_.StartView(text);
  }
  // This is why ParseDocument() stores the include handler before it calls Prepare(), while the
  // other handlers may follow later.
  tok_.OnInclude = onInclude_;

  // A body is made from the defaults at once, so a page without a BODY tag has a cell to fill.
  // DoBody() replaces it when the tag comes. The owner cell keeps the block; body_ is only a
  // pointer to it.
  auto body = std::make_unique<TBodyBlock>(&list, cell_);
  body->InitFromProperties(stack_[0], nullptr);
  body_ = body.get();
  cell_->Add(std::move(body));
  cell_ = &body_->Content;

  link_.Clear();
  linkOpen_ = false;
  baseFontSize_ = 3;
  title_.clear();
  base_.clear();
  baseTarget_.clear();
  form_ = nullptr;
  noBreak_ = false;
  script_ = 0;
  listLevel_ = 0;
  tableDepth_ = 0;
  nesting_ = 0;
  elements_ = 0;
  objects_ = 0;
  grown_ = 0;
  passedOver_.clear();
  bodySeen_ = false;
  // Comes after the stack, the cell and the link state are set, since the section is built from
  // all three.
  NewSection(true);
  tok_.SourcePos = -1;
  tok_.RawMode = false;
}

// Runs at the end of each parse, a cut one included. The open section is closed first, while cell_
// and list_ still point at the page, which is how text read just before a cut gets into it.
void THtmlParser::Release() {
  tok_.Attributes.Clear();
  if (section_ && cell_) CloseSection();
  DropSection();
  stack_.Items.clear();
  stack_.Spare.clear();
  inlineStyles_.clear();
  link_.Clear();
  // Puts the tokenizer on an empty text of its own, so that it no longer reads from the caller's.
  tok_.Start(std::string());
  tok_.OnInclude = nullptr;
  tok_.IdNames = nullptr;
  onSound_ = nullptr;
  onMeta_ = nullptr;
  onScript_ = nullptr;
  onInclude_ = nullptr;
  cell_ = nullptr;
  body_ = nullptr;
  form_ = nullptr;
  list_ = nullptr;
  viewer_ = nullptr;
  sender_ = nullptr;
  // What the page holds once it is read, what the parse kept for itself aside.
  measure_.reset();
}

// Returns false only when this parser is already at work, and then touches nothing. A page that
// was cut or broken still returns true; list.CutReasons tells of a cut. Exceptions other than
// runtime errors reach the caller, after Scope has cleaned up.
bool THtmlParser::ParseDocument(std::string_view text, TSectionList& list, TParseViewer& viewer, TMetaType metaHandler,
                                TSoundType soundHandler, TIncludeHandler includeHandler) {
  if (running_) return false;
  Scope scope(*this);
  onInclude_ = std::move(includeHandler);
  Prepare(text, list, viewer);
  onSound_ = std::move(soundHandler);
  onMeta_ = std::move(metaHandler);
  onScript_ = list.ScriptEvent;
  try {
    // The handlers expect a current symbol, so the first character and then the first symbol are
    // read before ParseBody() begins.
    tok_.AdvanceChar();
    Next();
    // With no terminators, only the end of the text stops the loop.
    ParseBody(TSymbolSet{});
  } catch (const std::runtime_error&) {
    // A broken page shows what was built before the fault.
  }
  return true;
}

// Takes the text by value because the tokenizer may read it through a view: the parameter outlives
// the Scope declared below, and so the whole parse.
bool THtmlParser::ParsePlainText(std::string text, TSectionList& list, TParseViewer& viewer) {
  if (running_) return false;
  Scope scope(*this);
  Prepare(text, list, viewer);
  tok_.RawMode = true;
  try {
    tok_.AdvanceChar();
    ParsePlainTextBody();
  } catch (const EPageCut&) {
    // The lines before the cut stay.
  }
  return true;
}

namespace {

// Every tag that opens an element.
const TSymbolSet& StartTagSymbols() {
  // Gathered from the tag table on the first call and shared from then on.
  static const TSymbolSet set = [] {
    TSymbolSet s;
    for (const TTagEntry& tag : kTagTable) s.Include(tag.Start);
    return s;
  }();
  return set;
}

}  // namespace

bool OpensElement(THtmlSymbol symbol) { return StartTagSymbols().Contains(symbol); }

// Start tags are counted and charged here, so loops that read symbols for themselves, such as
// ParseMap() and ParseSelectOptions(), are held to the budget too. As it may throw EPageCut, a
// caller must not rely on code after it to put things right.
void THtmlParser::Next() {
  tok_.NextSymbol();
  if (StartTagSymbols().Contains(tok_.Sy)) {
    ++elements_;
    if (list_) list_->Charge(kElementBytes);
  }
  if (list_ && !NothingDue()) CheckBudgetFully();
}

// A quick test that changes nothing; list_ must be set. False means only that a closer look is
// needed: a measure may be due without any limit being passed, and CheckBudgetFully() decides.
inline bool THtmlParser::NothingDue() const {
  const TPageBudget& budget = *budget_;
  const TSectionList& list = *list_;
  if (tok_.SourcePos >= measureAt_ || tok_.TagCut || elements_ > budget.Elements ||
      list.SectionsAdded > budget.Sections || objects_ > budget.Objects)
    return false;
  // What OverCeiling() finds without making room.
  if (list.Printing) return true;
  if (list.BytesCharged > budget.Bytes) return false;
  return !list.ImageCache || list.ImageCache->WindowBytes() <= budget.WindowBytes;
}

// For counts raised outside Next(), such as objects_, which must be checked before the object is
// built.
void THtmlParser::CheckBudget() {
  // The frame-set walk reads tags without a page.
  if (!list_ || NothingDue()) return;
  CheckBudgetFully();
}

void THtmlParser::CheckBudgetFully() {
  // Measured every so many bytes of the text.
  if (tok_.SourcePos >= measureAt_) {
    // Counted from the present position, not from the old mark, so one very long token leads to
    // one measure and not to several in a row.
    measureAt_ = tok_.SourcePos + kTextPerMeasure;
    list_->ChargeHeld();
  }
  const TPageBudget& budget = PageBudget();
  // The reasons are gathered as bits, so a page that passes several limits at once records them
  // all before the throw.
  unsigned cut = 0;
  if (elements_ > budget.Elements) cut |= pcElements;
  if (list_->SectionsAdded > budget.Sections) cut |= pcSections;
  if (objects_ > budget.Objects) cut |= pcObjects;
  if (tok_.TagCut || list_->OverCeiling()) cut |= pcMemory;
  if (cut == 0) return;
  list_->CutReasons |= cut;
  tok_.Attributes.Clear();
  throw EPageCut();
}

// ---- property stack -----------------------------------------------------------------

void THtmlParser::PushProperties(const std::string& tag, const std::string& cls, const std::string& id,
                                 TProperties* inlineStyle, const std::string& title, const std::string& pseudo) {
  // The new entry is pushed first and the parent then found by its index, just below the top.
  TProperties& p = stack_.PushReused();
  const TProperties& parent = stack_[stack_.Count() - 2];
  TStyleList& styles = *list_->Styles;
  // The element's class, ID and title are kept with its style (and in the
  // memo's slot that hands it on).
  if (const std::size_t texts = cls.size() + id.size() + title.size(); texts != 0)
    list_->Charge(kStyleTextBytes * static_cast<std::int64_t>(texts));
  // The memo serves only elements without an inline style, as its key has no place for one. On a
  // hit it has filled the entry, and the costlier Combine() is skipped.
  if (!inlineStyle && styleMemo_.Take(p, parent, styles, tag, cls, id, pseudo, title, &stack_)) return;
  // The entry may be a used one, so its old values are cleared before it inherits.
  p.Reset();
  p.Inherit(parent);
  p.Combine(styles, stack_, tag, cls, id, pseudo, title, inlineStyle);
  if (!inlineStyle) styleMemo_.Keep(p, parent, styles, tag, cls, id, pseudo, title, &stack_);
}

void THtmlParser::PushProperties(const std::string& tag, const std::string& pseudo) {
  PushProperties(tag, tok_.Attributes, pseudo);
}

// The parsed STYLE attribute must live as long as the stack entry made with it. It is stored under
// that entry's address, and the pop methods erase it by the same address.
void THtmlParser::PushProperties(const std::string& tag, TAttributeList& a, const std::string& pseudo) {
  TProperties* inlineStyle = nullptr;
  std::unique_ptr<TProperties> own;
  if (const TAttribute* style = a.Find(syStyle)) {
    own = std::make_unique<TProperties>();
    ParseInlineStyle(style->Text, *own);
    inlineStyle = own.get();
  }
  PushProperties(tag, a.ClassText(), a.IdText(), inlineStyle, a.TitleText(), pseudo);
  // Has to follow the push: before it, TopProperties() would be the parent and the style would be
  // filed under the wrong entry.
  if (own) inlineStyles_[&TopProperties()] = std::move(own);
}

void THtmlParser::PushPlain(const std::string& tag) { PushProperties(tag, "", "", nullptr, "", ""); }

// Does nothing when only the root is left.
void THtmlParser::PopProperties() {
  if (stack_.Count() <= 1) return;
  inlineStyles_.erase(&TopProperties());
  stack_.Pop();
}

void THtmlParser::PopToTag(const std::string& tag) {
  for (int i = stack_.Count() - 1; i >= 1; --i) {
    if (stack_[i].Tag != tag) continue;
    inlineStyles_.erase(&stack_[i]);
    stack_.Erase(i);
    // The entries that stood above it take their inherited values afresh
    // from the entry now below them, the root included.
    for (int k = i; k < stack_.Count(); ++k) stack_[k].Reinherit(stack_[k - 1], *list_->Styles, stack_, k);
    return;
  }
}

TProperties& THtmlParser::TopProperties() { return stack_.Last(); }

int THtmlParser::TopIndex() const { return stack_.Count() - 1; }

// ---- the current text section -----------------------------------------------------------

void THtmlParser::NewSection(bool firstInBlock, TAttributeList* attributes) {
  // An open section is thrown away here, text and all. A caller that wants to keep it calls
  // CloseSection() first.
  DropSection();
  section_ =
      std::make_unique<TSection>(list_, attributes, TopProperties(), linkOpen_ ? &link_ : nullptr, cell_, firstInBlock);
}

void THtmlParser::EnsureSection() {
  if (!section_) NewSection(true);
}

// The cell takes over the section, and section_ is left empty, so the next text or object opens a
// new one through EnsureSection().
void THtmlParser::CloseSection() {
  if (!section_) return;
  cell_->Add(std::move(section_));
  section_.reset();
}

void THtmlParser::DropSection() {
  if (!section_) return;
  section_->Unlink();
  section_.reset();
}

// With no section open there is nothing to switch, because NewSection() takes the top properties
// by itself.
void THtmlParser::SwitchFont() {
  if (section_) section_->SwitchFont(TopProperties(), script_);
}

// ---- dispatch -------------------------------------------------------------------------

void THtmlParser::ParseBody(const TSymbolSet& terminators) {
  while (Sy() != syEof) {
    const THtmlSymbol sy = Sy();
    // The terminator is left as the current symbol, for the caller to deal with. Each branch below
    // must therefore move on by itself, or the loop would stand still.
    if (terminators.Contains(sy)) return;
    switch (sy) {
      case syTitle: ParseTitle(); break;
      case syBody: DoBody(); break;
      case syP: ParseParagraph(terminators); break;
      case syBase: ParseBase(); break;
      case syOl:
      case syUl:
      case syDir:
      case syMenu:
      case syDl:
        // A symbol that ends the list is passed over only if the caller is not waiting for it; a
        // terminator must still be current when the loop looks again.
        if (ParseList(sy, terminators) && !terminators.Contains(Sy())) Next();
        break;
      // An item met here stands outside any list, so it is read as a list item of level 1 with no
      // list type.
      case syLi: ParseListItem(syNoList, syLi, 1, terminators, false, '1'); break;
      case syDd:
      case syDt: ParseListItem(syDl, sy, 1, terminators, false, '1'); break;
      case syAddress:
      case syBlockquote:
      case syCenter:
      case syForm:
      case syDiv: ParseBlockElement(sy, terminators); break;
      case syLink: ParseLink(); break;
      case syFormEnd:
        // Controls that follow are created with no form.
        form_ = nullptr;
        Next();
        break;
      case syBgsound: ParseBgSound(); break;
      case syMeta: ParseMeta(); break;
      case syStyle: ParseStyle(); break;
      default:
        // Symbols that no handler wants, such as stray end tags, are skipped one at a time.
        if (kCommonSet.Contains(sy))
          ParseElement();
        else
          Next();
    }
  }
}

void THtmlParser::ParseElement() {
  const THtmlSymbol sy = Sy();
  switch (sy) {
    case syB:
    case syI:
    case syEm:
    case syStrong:
    case syU:
    case syCite:
    case syVar:
    case syS:
    case syStrike:
    case syTt:
    case syCode:
    case syKbd:
    case sySamp:
    case sySpan: DoPhrase(true, TagNameOf(sy)); break;
    case syBEnd:
    case syIEnd:
    case syEmEnd:
    case syStrongEnd:
    case syUEnd:
    case syCiteEnd:
    case syVarEnd:
    case sySEnd:
    case syStrikeEnd:
    case syTtEnd:
    case syCodeEnd:
    case syKbdEnd:
    case sySampEnd:
    case sySpanEnd: DoPhrase(false, EndTagNameOf(sy)); break;
    case sySub:
    case sySup:
    case syBig:
    case sySmall:
      EnsureSection();
      // script_ is 1 for subscript, 2 for superscript and 0 for neither. It is set before
      // DoPhrase(), whose SwitchFont() passes it to the section.
      if (sy == sySub) script_ = 1;
      if (sy == sySup) script_ = 2;
      DoPhrase(true, TagNameOf(sy));
      break;
    case sySubEnd:
    case sySupEnd:
    case syBigEnd:
    case sySmallEnd:
      if (sy == sySubEnd || sy == sySupEnd) script_ = 0;
      DoPhrase(false, EndTagNameOf(sy));
      break;
    case syBr: ParseBreak(); break;
    case syH: ParseHeading(); break;
    case syHr: ParseRule(); break;
    case syPre: ParsePre(); break;
    case syTable: ParseTable(); break;
    case syA:
      // DoAnchor() and EndLink() do not move on by themselves, as DoAnchor() also calls EndLink()
      // while its own tag is still current.
      DoAnchor();
      Next();
      break;
    case syAEnd:
      EndLink();
      Next();
      break;
    case syText:
      EnsureSection();
      section_->AppendToken(tok_.Token, noBreak_);
      Next();
      break;
    case syImg:
    case syPanel:
      // Reads the tag's attributes, so it must come before Next().
      InsertObject(sy);
      Next();
      break;
    case syInput:
    case sySelect:
    case syTextarea: DoFormControl(false); break;
    case syFont:
    case syBasefont:
      ParseFont(false);
      SwitchFont();
      Next();
      break;
    case syFontEnd:
      if (!PassOverEnd("font")) {
        PopToTag("font");
        SwitchFont();
      }
      Next();
      break;
    case syMap: ParseMap(); break;
    case syPage:
      // The text so far goes into the cell first, so that the page break lands behind it.
      CloseSection();
      cell_->Add(std::make_unique<TPage>(list_));
      Next();
      break;
    case syScript:
      tok_.ReadScript(&onScript_);
      Next();
      break;
    case syNobr:
    case syNobrEnd:
      noBreak_ = sy == syNobr;
      Next();
      break;
    case syWbr:
      // Counts only within NOBR and once a section is open; elsewhere the tag has no effect.
      if (section_ && noBreak_) section_->AppendChar(' ', tok_.TagPos, false);
      Next();
      break;
    default: Next();
  }
}

// Keeps the property stack from growing without bound. Once it is kMaxInlineDepth deep, a start
// tag is counted by name instead of being pushed.
bool THtmlParser::PassOverStart(const std::string& tag) {
  if (stack_.Count() < kMaxInlineDepth) return false;
  ++passedOver_[tag];
  return true;
}

// Pairs end tags with the start tags that were not pushed. After two B tags were passed over, the
// next two B end tags only bring the count back to 0, and the third pops a real entry. Start and
// end must give the same name for this to work.
bool THtmlParser::PassOverEnd(const std::string& tag) {
  const auto it = passedOver_.find(tag);
  if (it == passedOver_.end() || it->second == 0) return false;
  --it->second;
  return true;
}

void THtmlParser::DoPhrase(bool start, const std::string& tag) {
  if (start ? PassOverStart(tag) : PassOverEnd(tag)) {
    Next();
    return;
  }
  if (start) {
    // Takes class, ID and style from the tokenizer's current attributes, so it has to run before
    // Next() replaces them.
    PushProperties(tag);
    TopProperties().SetFontBackground();
  } else {
    PopToTag(tag);
  }
  SwitchFont();
  Next();
}

void THtmlParser::DoBody() {
  // Only the first BODY counts, and only at the top of the page: text
  // already read after it must not be thrown away by a second one, and the
  // body must not go while a table inside it is being read.
  if (!body_ || bodySeen_ || tableDepth_ > 0 || cell_ != &body_->Content || !body_->Content.Items.empty()) {
    Next();
    return;
  }
  bodySeen_ = true;
  list_->ClearControlLists();
  // The open section was made for the cell of the old body, so it goes before that body is
  // removed.
  DropSection();
  // Not popped here, so what the page brings next inherits from it.
  PushProperties("body");
  int marginWidth = viewer_->MarginWidth(), marginHeight = viewer_->MarginHeight();
  TProperties& top = TopProperties();
  for (const TAttribute& a : tok_.Attributes.Items()) {
    std::int32_t color = 0;
    switch (a.Symbol) {
      case syText:
        // A colour that cannot be read leaves the property as the styles set it; the same goes for
        // the colours below.
        if (ParseColor(a.Text, false, color)) top.SetFromAttribute(piColor, color | HashColorFlag);
        break;
      case syLink:
        if (ParseColor(a.Text, false, color)) list_->Styles->SetLinkVariantColor("link", color);
        break;
      case syVlink:
        if (ParseColor(a.Text, false, color)) list_->Styles->SetLinkVariantColor("visited", color);
        break;
      case syOlink:
        if (ParseColor(a.Text, false, color)) {
          list_->Styles->SetLinkVariantColor("hover", color);
          list_->LinksActive = true;
        }
        break;
      case syBgcolor:
        if (ParseColor(a.Text, false, color)) top.SetFromAttribute(piBackgroundColor, color | HashColorFlag);
        break;
      case syBackground: top.SetFromAttribute(piBackgroundImage, "url(" + a.Text + ")"); break;
      case syMarginwidth:
      case syMarginheight: {
        int n = 0;
        // Text without a number counts as 0, and the result is held to 0..200: "500" gives 200 and
        // "-5" gives 0.
        if (!LeadingInteger(a.Text, n)) n = 0;
        (a.Symbol == syMarginwidth ? marginWidth : marginHeight) = std::clamp(n, 0, 200);
        break;
      }
      default: break;
    }
  }
  // Written even if the tag names no margins, in which case the viewer's own widths are used.
  top.SetFromAttribute(piMarginLeft, marginWidth);
  top.SetFromAttribute(piMarginRight, marginWidth);
  top.SetFromAttribute(piMarginTop, marginHeight);
  top.SetFromAttribute(piMarginBottom, marginHeight);

  TCellBasic* owner = body_->OwnerCell ? body_->OwnerCell : static_cast<TCellBasic*>(list_);
  auto& items = owner->Items;
  // Destroys the old body. Until both body_ and cell_ are set again below, they point at a block
  // that is gone, so nothing that uses them may be called in between.
  items.erase(std::remove_if(items.begin(), items.end(), [&](const auto& s) { return s.get() == body_; }), items.end());
  auto body = std::make_unique<TBodyBlock>(list_, owner);
  body->InitFromProperties(top, &tok_.Attributes);
  body_ = body.get();
  owner->Add(std::move(body));
  cell_ = &body_->Content;

  std::string image;
  // The body's background is also given to the list, for the page as a whole.
  if (top.GetBackgroundImage(image) && !image.empty()) list_->SetBackgroundImageName(image);
  const std::int32_t background = top.GetOwnBackground();
  if (background != NoColor) list_->SetBackgroundColor(static_cast<TColorRef>(background | HashColorFlag));
  NewSection(true);
  Next();
}

void THtmlParser::DoAnchor() {
  const TAttribute* href = tok_.Attributes.Find(syHref);
  std::string pseudo;
  if (href) {
    // Links do not nest: a new HREF ends the one that is open. An anchor with only a NAME leaves
    // it open.
    EndLink();
    linkOpen_ = true;
    link_.Assign(href->Text, AttributeText(tok_.Attributes, syTarget));
    pseudo = "link";
  }
  PushProperties("a", pseudo);
  TopProperties().SetFontBackground();
  if (section_)
    SwitchFont();
  else
    NewSection(true);
  if (const TAttribute* name = tok_.Attributes.Find(syName)) {
    // Names are kept in upper case and without a leading "#", so "#top" and "Top" are both filed
    // as "TOP".
    std::string upper = UpperCase(name->Text);
    if (!upper.empty() && upper[0] == '#') upper.erase(0, 1);
    // A section exists by now, whichever branch above was taken.
    list_->IDNames->AddObject(upper, section_.get());
    section_->HasAnchor = true;
  }
  if (href) section_->SwitchLink(syHref, TopProperties(), link_, script_);
}

void THtmlParser::EndLink() {
  if (linkOpen_) {
    link_.Clear();
    linkOpen_ = false;
  }
  // Harmless if no anchor is on the stack, as PopToTag() then changes nothing.
  PopToTag("a");
  if (section_) section_->SwitchLink(syAEnd, TopProperties(), link_, script_);
}

// Counted and checked before anything is built, so the object that passes the limit is not made.
// The tag's properties are on the stack only while it is inserted.
void THtmlParser::InsertObject(THtmlSymbol symbol) {
  ++objects_;
  CheckBudget();
  EnsureSection();
  const std::string tag = TagNameOf(symbol);
  PushProperties(tag);
  if (symbol == syImg) {
    if (TImageObj* image = section_->InsertImage(&tok_.Attributes, cell_, tok_.TagPos))
      image->ApplyProperties(TopProperties());
  } else {
    section_->InsertPanel(&tok_.Attributes, tok_.TagPos, cell_);
  }
  PopToTag(tag);
}

void THtmlParser::DoFormControl(bool inPre) {
  const THtmlSymbol sy = Sy();
  ++objects_;
  // A control is a window of its own.
  list_->Charge(kControlBytes);
  CheckBudget();
  EnsureSection();
  const std::string tag = TagNameOf(sy);
  PushProperties(tag);
  TFormControlObj* control =
      section_->InsertFormControl(sy, list_, TopProperties(), tok_.TagPos, cell_, &tok_.Attributes, form_);
  if (sy == sySelect) {
    // The options are read even if the cast gives null, so that their text does not end up in the
    // page.
    ParseSelectOptions(dynamic_cast<TListBoxFormControlObj*>(control));
  } else if (sy == syTextarea) {
    // Passes the lines on to the control, or drops them if there is none; either way the tokenizer
    // gets past the text.
    struct TAreaText : TTextAreaTarget {
      TTextAreaFormControlObj* Area;
      explicit TAreaText(TTextAreaFormControlObj* area) : Area(area) {}
      void AppendText(const std::string& line) override {
        if (Area) Area->AppendText(line);
      }
      void RestoreDefault() override {
        if (Area) Area->RestoreDefault();
      }
    } target(dynamic_cast<TTextAreaFormControlObj*>(control));
    tok_.ReadTextAreaText(target);
  }
  if (control) control->ApplyProperties(TopProperties());
  PopToTag(tag);
  // The caller that reads preformatted text moves on by itself.
  if (inPre) return;
  // Only the SELECT's own end tag is passed over here: a tag that ended an
  // unclosed option list still starts its own element.
  if (sy != sySelect || Sy() == sySelectEnd) Next();
}

void THtmlParser::ParseSelectOptions(TListBoxFormControlObj* control) {
  const bool savedNoBreak = noBreak_;
  noBreak_ = false;
  bool open = false, selected = false, hasValue = false;
  std::string text, value;
  // Finishes the option being read. An OPTION needs no end tag, so this runs at the next OPTION,
  // at an end tag and once after the loop; open is false after the first call, which makes a
  // further one harmless.
  auto add = [&] {
    const std::string trimmed = TrimBlanks(text);
    if (open && control) {
      // An option without a VALUE attribute uses its trimmed text as its value.
      control->AddOption(trimmed, hasValue ? value : trimmed, selected);
      const std::int64_t bytes =
          kOptionBytes + kOptionTextBytes * static_cast<std::int64_t>(trimmed.size() + value.size());
      list_->Charge(bytes);
      Grown(bytes);
    }
    open = false;
    text.clear();
  };
  Next();
  while (!kSelectEnds.Contains(Sy())) {
    if (Sy() == syText && open) {
      const std::string& t = tok_.Token.GetText();
      // A token that is a lone non-breaking space becomes a plain blank, which TrimBlanks() can
      // then remove at the ends.
      text += t.size() == 1 && t[0] == NbspChar ? std::string(" ") : t;
      if (text.size() > 255) text.resize(255);
    } else if (Sy() == syOption || Sy() == syOptionEnd) {
      add();
      if (Sy() == syOption) {
        open = true;
        selected = tok_.Attributes.Find(sySelected) != nullptr;
        const TAttribute* v = tok_.Attributes.Find(syValue);
        hasValue = v != nullptr;
        value = v ? v->Text : std::string();
      }
    }
    Next();
  }
  add();
  // Waits until the options are in, since the default choice is among them.
  if (control) control->RestoreDefault();
  noBreak_ = savedNoBreak;
}

// Serves both FONT and BASEFONT and leaves moving on to the caller.
void THtmlParser::ParseFont(bool inPre) {
  const bool isFont = Sy() == syFont;
  int size = 0;
  std::int32_t color = 0;
  bool hasColor = false, hasCharset = false;
  std::string face;
  int charset = 0;
  for (const TAttribute& a : tok_.Attributes.Items()) {
    switch (a.Symbol) {
      case sySize: {
        const std::string t = TrimBlanks(a.Text);
        int n = 0;
        if (!LeadingInteger(t, n)) break;
        // A signed size is relative to the base. With a base of 3, "+2" gives 5, and "-4" gives
        // -1, which is raised to 1; a plain "9" is lowered to 7.
        if (t.size() > 1 && (t[0] == '+' || t[0] == '-')) n += baseFontSize_;
        size = std::clamp(n, 1, 7);
        // BASEFONT also moves the base from which later signed sizes count.
        if (!isFont) baseFontSize_ = size;
        break;
      }
      case syColor: hasColor = ParseColor(a.Text, false, color); break;
      case syFace:
        if (isFont && !a.Text.empty()) face = a.Text;
        break;
      case syCharset: hasCharset = tok_.CharsetFromName(a.Text, charset); break;
      default: break;
    }
  }
  // Stands after the loop, so a BASEFONT too deep for the stack has still set the base size.
  if (PassOverStart("font")) return;
  // Both tags push under the name "font", so an end tag of FONT can remove either.
  PushProperties("font");
  TProperties& top = TopProperties();
  top.SetFontBackground();
  if (hasColor) top.SetFromAttribute(piColor, color | HashColorFlag);
  // A size of 0 means that none was given or that it could not be read.
  if (size > 0) top.SetFromAttribute(piFontSize, inPre ? PreFontSizes[size] : FontSizes[size]);
  std::string family;
  if (!face.empty() && FirstInstalledFont(face, family)) top.SetFromAttribute(piFontFamily, family);
  if (hasCharset) top.AssignCharset(charset);
}

void THtmlParser::ParseMap(bool readNext) {
  auto map = std::make_unique<TMapItem>();
  map->MapName = UpperCase(AttributeText(tok_.Attributes, syName));
  // A map without its end tag must not swallow the page: the third symbol that is neither an area
  // nor text ends the search.
  int others = 0;
  for (;;) {
    Next();
    if (Sy() == syMapEnd || Sy() == syEof) break;
    if (Sy() == syArea) {
      // An area is charged what it holds (its coordinates above all).
      const std::int64_t held = map->Bytes;
      map->AddArea(tok_.Attributes);
      list_->Charge(map->Bytes - held);
      Grown(map->Bytes - held);
    } else if (Sy() != syText && ++others >= 3)
      break;
  }
  // Only a map that was properly closed is kept; otherwise it is dropped here with its areas.
  if (Sy() == syMapEnd) list_->ImageMaps.push_back(std::move(map));
  if (readNext) Next();
}

void THtmlParser::ParseTitle() {
  title_.clear();
  Next();
  // Joins the text tokens up to the first other symbol, which stays current for ParseBody().
  while (Sy() == syText) {
    title_ += tok_.Token.GetText();
    Next();
  }
}

void THtmlParser::ParseBase() {
  for (const TAttribute& a : tok_.Attributes.Items()) {
    if (a.Symbol == syHref) base_ = a.Text;
    if (a.Symbol == syTarget) baseTarget_ = a.Text;
  }
  Next();
}

void THtmlParser::ParseMeta() {
  const std::string httpEquiv = AttributeText(tok_.Attributes, syHttpEquiv);
  const std::string name = AttributeText(tok_.Attributes, syName);
  const std::string content = AttributeText(tok_.Attributes, syContent);
  const std::string declared = AttributeText(tok_.Attributes, syCharset);
  int charset = 0;
  // CONTENT is tried first, and only with an HTTP-EQUIV of content-type; the CHARSET attribute is
  // the second choice. A charset that is not recognised changes nothing, and the handler below
  // hears of the tag in any case.
  if (viewer_ && sender_ == viewer_ &&
      ((SameText(httpEquiv, "content-type") && tok_.CharsetFromName(content, charset)) ||
       (!declared.empty() && tok_.CharsetFromName(declared, charset))))
    TopProperties().AssignCharset(charset);
  if (onMeta_) onMeta_(sender_, httpEquiv, name, content);
  Next();
}

void THtmlParser::ParseLink() {
  const TAttribute* href = tok_.Attributes.Find(syHref);
  bool sheet = false;
  for (const TAttribute& a : tok_.Attributes.Items())
    if ((a.Symbol == syRel || a.Symbol == syRev) && SameText(a.Text, "stylesheet")) sheet = true;
  if (href && sheet) LoadStyleSheet(href->Text);
  Next();
}

// Fetches a linked sheet from the viewer's stream or from a file, trims it to the room left, evens
// out its line ends and adds its rules to the page's styles.
void THtmlParser::LoadStyleSheet(const std::string& href) {
  // A sheet is read only as far as the page has room for the rules it makes
  // (a byte of its text becomes at most kSheetTextBytes of them): what lies
  // beyond is not fetched, and the page says it was cut.
  const TPageBudget& budget = PageBudget();
  std::int64_t room = budget.Bytes - list_->BytesCharged;
  if (list_->ImageCache) room = std::min(room, budget.WindowBytes - list_->ImageCache->WindowBytes());
  // A page already over its limit gives a negative figure, which becomes 0.
  room = std::max<std::int64_t>(0, room / kSheetTextBytes);
  bool cut = false;
  try {
    std::string text;
    std::string base;
    // Read Size bytes of a sheet at most Room + 1 long (one more tells a
    // longer sheet from one that fits).
    const auto take = [&](TStream& stream, std::int64_t size) {
      size = std::min(size, room + 1);
      text.assign(static_cast<std::size_t>(std::max<std::int64_t>(0, size)), '\0');
      const std::int64_t got = text.empty() ? 0 : stream.Read(text.data(), static_cast<std::int64_t>(text.size()));
      // A short read keeps what came, and a failed one leaves the text empty.
      text.resize(static_cast<std::size_t>(std::max<std::int64_t>(0, got)));
    };
    if (viewer_->HasStreamRequest()) {
      std::string url = href;
      if (viewer_->HasExpandName()) {
        viewer_->ExpandName(href, url);
        base = UrlDirectory(url);
      }
      // A sheet already linked needs no work, so this leaves the method altogether.
      if (!FirstLinkOf(url)) return;
      TStream* stream = nullptr;
      bool refused = false;
      {
        // The limit holds for this request only and ends with the block, so refused has to be read
        // inside it.
        const ScopedDocumentRoom limit(room + 1);
        // The window's messages run while the sheet arrives, as while it is
        // read: the viewer and the windows around it stay until the page is.
        viewer_->LetMessagesThrough();
        viewer_->StreamRequest(url, stream);
        refused = limit.Refused();
      }
      // A sheet refused for its size brings the refusal, not rules: nothing
      // of it is read, and the page says it was cut.
      if (refused) {
        cut = true;
      } else if (stream) {
        stream->SetPosition(0);
        take(*stream, stream->Size());
      }
    } else {
      const std::string name = viewer_->ExpandLinkName(href);
      if (!FirstLinkOf(name)) return;
      base = ExtractFilePath(name);
      TFileStream file(name, FileMode::OpenRead);
      take(file, file.Size());
    }
    if (static_cast<std::int64_t>(text.size()) > room) {
      // The rules before the last whole one beyond the room stay.
      cut = true;
      text.resize(static_cast<std::size_t>(room));
      const std::size_t end = text.rfind('}');
      // Half a rule must not be parsed: "a{x}b{y" is cut back to "a{x}", and text without any
      // closing brace to nothing.
      text.resize(end == std::string::npos ? 0 : end + 1);
    }
    if (text.empty()) {
      // This return skips the end of the method, so the cut is recorded here as well.
      if (cut) list_->CutReasons |= pcMemory;
      return;
    }
    // Line ends of any kind become CR LF.
    std::string uniform;
    uniform.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '\r') {
        uniform += "\r\n";
        // CR and LF side by side are one line end, so the LF is skipped and not doubled.
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      } else if (c == '\n') {
        uniform += "\r\n";
      } else {
        uniform += c;
      }
    }
    // Gives the memory back before the rules are built; clear() could keep it.
    std::string().swap(text);
    const std::size_t rules = list_->Styles->Count();
    // The count taken above lets only the new rules be charged. The std::min() below keeps the
    // unsigned difference from wrapping should the count have fallen.
    if (!ParseStyleSheetText(*list_->Styles, uniform, base, SheetRoom())) cut = true;
    list_->Charge(kRuleBytes *
                  static_cast<std::int64_t>(list_->Styles->Count() - std::min(rules, list_->Styles->Count())));
  } catch (const std::exception&) {
    // A sheet that cannot be read leaves the page as it is.
  }
  if (cut) list_->CutReasons |= pcMemory;
  // What the sheet's rules really hold counts now.
  list_->ChargeHeld();
}

// Measuring for each small addition would be slow, so growth is added up and the page measured
// once kTextPerMeasure bytes have gathered. This covers option lists and maps.
void THtmlParser::Grown(std::int64_t bytes) {
  grown_ += bytes;
  if (grown_ < kTextPerMeasure) return;
  grown_ = 0;
  list_->ChargeHeld();
}

TSheetRoom THtmlParser::SheetRoom() {
  // What the page really holds is measured first: the rules read so far
  // count, whatever holds them.
  // A long sheet lets the window's messages through as it is read.
  return [this](std::int64_t bytes) {
    if (viewer_) viewer_->LetMessagesThrough();
    list_->ChargeHeld();
    return !list_->OverCeiling(bytes);
  };
}

bool THtmlParser::FirstLinkOf(const std::string& sheet) {
  // The same sheet linked again adds nothing; a page links so many at most.
  if (sheetsLinked_.size() >= static_cast<std::size_t>(kMaxPageSheets)) return false;
  return sheetsLinked_.insert(sheet).second;
}

void THtmlParser::ParseBgSound() {
  const TAttribute* src = tok_.Attributes.Find(sySrc);
  if (onSound_ && src) {
    const TAttribute* loop = tok_.Attributes.Find(syLoop);
    // Without a LOOP attribute the sound is to play once.
    onSound_(sender_, src->Text, loop ? loop->Number : 1, false);
  }
  Next();
}

// The style sheet parser takes its characters straight from the tokenizer, so the rules are never
// turned into symbols.
void THtmlParser::ParseStyle() {
  char ch = tok_.Ch;
  const std::size_t rules = list_->Styles->Count();
  if (!ParseStyleSheet(
          *list_->Styles, ch, [this] { return tok_.ReadChar(); }, "", [this] { return tok_.PeekChar(); },
          SheetRoom()))
    list_->CutReasons |= pcMemory;
  // The page's style rules are charged as its elements are, and what they
  // really hold (long selectors) counts at once.
  list_->Charge(kRuleBytes *
                static_cast<std::int64_t>(list_->Styles->Count() - std::min(rules, list_->Styles->Count())));
  list_->ChargeHeld();
  // The tokenizer's upper-case copy of the current character is stale after the direct reading,
  // and must match again before Next() uses it.
  tok_.LCh = UpCase(tok_.Ch);
  Next();
}

namespace {

// The charset a META tag of the page's head declares, lower-cased, or "".
std::string DeclaredCharset(std::string_view page) {
  // Only the first 4096 bytes are searched, in lower case, so the case of tags and names does not
  // matter.
  const std::string head = LowerCase(page.substr(0, std::min<std::size_t>(page.size(), 4096)));
  for (std::size_t at = head.find("<meta"); at != std::string::npos; at = head.find("<meta", at + 5)) {
    // A tag that is not closed runs to the end of the searched part.
    const std::size_t end = std::min(head.find('>', at), head.size());
    const std::string_view tag = std::string_view(head).substr(at, end - at);
    // Finds both forms, a CHARSET attribute and a charset inside CONTENT: charset="UTF-8" gives
    // "utf-8". A tag without a usable value sends the search on to the next META.
    std::size_t c = tag.find("charset");
    if (c == std::string::npos) continue;
    c += 7;
    while (c < tag.size() && (tag[c] == ' ' || tag[c] == '\t' || tag[c] == '\r' || tag[c] == '\n')) ++c;
    if (c >= tag.size() || tag[c] != '=') continue;
    ++c;
    while (c < tag.size() && (tag[c] == ' ' || tag[c] == '"' || tag[c] == '\'')) ++c;
    std::size_t e = c;
    while (e < tag.size() && (std::isalnum(static_cast<unsigned char>(tag[e])) || tag[e] == '-' || tag[e] == '_')) ++e;
    if (e > c) return std::string(tag.substr(c, e - c));
  }
  return {};
}

}  // namespace

// Gives back the page unchanged unless a byte order mark or a META tag says it is UTF-8.
std::string PageTextAsAnsi(std::string page) {
  // A byte order mark says UTF-8 whatever the page declares; it is no text.
  std::string_view text = page;
  if (StartsWithUtf8ByteOrderMark(text)) {
    text.remove_prefix(kUtf8ByteOrderMark.size());
  } else {
    const std::string charset = DeclaredCharset(page);
    if (charset != "utf-8" && charset != "utf8") return page;
  }
  // A character Windows-1252 lacks becomes a numeric reference, which the
  // tokenizer turns into the page's code page; references reach 5 digits, so
  // characters beyond them become '?'.
  return Utf8ToAnsi(text, [](char32_t c) {
    // U+0416 becomes "&#1046;" and U+1F600 becomes "?"; the highest reference is 65535.
    return c > 0xFFFF ? std::string("?") : "&#" + std::to_string(static_cast<std::uint32_t>(c)) + ";";
  });
}

}  // namespace qx::html
