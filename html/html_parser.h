// The document parser: turns the tokenizer's symbols into the layout tree of
// one page (the section list with its body block, blocks, text sections,
// rules, preformatted lines, forms, image maps and style rules) and reads the
// page's title, base URL and base target on the way. A stack of style
// properties, one entry per open element, gives every block, section and
// font its look. Block elements end at their own end tags, at tags that
// cannot stand inside them, or at the end of an element around them: each
// block routine hands its content loop the set of symbols that ends it.
//
// All state of one parse lives in one THtmlParser object; a parse started
// on the same object while it runs (from a host handler) is refused.
// The parser never rejects a page: unknown tags are skipped, stray end tags
// ignored, missing end tags implied, and an error inside the parse ends it
// quietly with what was built so far.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

#include "html/css_parser.h"
#include "html/html_symbols.h"
#include "html/html_tokenizer.h"
#include "html/html_types.h"
#include "html/style_memo.h"
#include "html/style_properties.h"

namespace qx {
class TStream;
}

namespace qx::html {

class TSectionList;
struct TPageBudget;
class TPageMeasure;
class TSection;
class TCellBasic;
class TBlock;
class TBodyBlock;
class ThtmlForm;
class TListBoxFormControlObj;

// The host's sound handler: source, loop count, and whether to stop.
using TSoundType = std::function<void(void* sender, const std::string& src, int loop, bool stop)>;
// The host's META handler: HTTP-EQUIV, NAME and CONTENT of a META tag.
using TMetaType = std::function<void(void* sender, const std::string& httpEquiv, const std::string& name,
                                     const std::string& content)>;

// What the parser asks of the single-document viewer that shows the page:
// its margins for BODY, and how a linked style sheet is found.
class TParseViewer {
 public:
  virtual ~TParseViewer() = default;
  virtual int MarginWidth() const { return 10; }
  virtual int MarginHeight() const { return 5; }
  // The host serves documents through its stream request; without one,
  // sheets are read from files named by ExpandLinkName.
  virtual bool HasStreamRequest() const { return false; }
  // The stream stays the host's; null when the host has none.
  virtual void StreamRequest(const std::string& url, TStream*& stream) {
    (void)url;
    stream = nullptr;
  }
  // The host's name expansion of a linked name into a full URL, when it has one.
  virtual bool HasExpandName() const { return false; }
  virtual void ExpandName(const std::string& name, std::string& url) { url = name; }
  // A link's file name relative to the current document.
  virtual std::string ExpandLinkName(const std::string& href) { return href; }
  // Called before a linked style sheet is asked for and every so many
  // characters while a style sheet is read (it may be long): the window side
  // lets its pending messages run (at most every 10 ms), so the program
  // answers the user meanwhile.
  virtual void LetMessagesThrough() {}
};

// Deeper lists, DIV, CENTER, FORM, BLOCKQUOTE and frame sets than this are
// ignored: their opening tags are passed over and their content joins the
// element around them.
constexpr int kMaxNestingDepth = 200;
// Tables nest at most this deep; a deeper TABLE tag is passed over.
constexpr int kMaxTableDepth = 10;
// Phrase elements (B, I, SPAN ...) and FONT opened while this many elements
// are open are passed over, and so is the end tag that closes each of
// them; their text stays, in the font of the elements around it.
constexpr int kMaxInlineDepth = 10000;

class THtmlParser {
 public:
  THtmlParser();
  ~THtmlParser();
  THtmlParser(const THtmlParser&) = delete;
  THtmlParser& operator=(const THtmlParser&) = delete;

  // Parses an HTML document into the section list. False (nothing done)
  // when this parser is already busy with a parse.
  bool ParseDocument(std::string_view text, TSectionList& list, TParseViewer& viewer, TMetaType metaHandler = nullptr,
                     TSoundType soundHandler = nullptr, TIncludeHandler includeHandler = nullptr);
  // Puts a whole text document into preformatted sections, one per line.
  bool ParsePlainText(std::string text, TSectionList& list, TParseViewer& viewer);
  // Both font size tables from the document's default size in points.
  void SetFontSizes(double baseSize);

  bool Busy() const { return running_; }
  // How many document parses run now on this thread (nested ones count).
  static int& ParsesRunning();
  // The results of the last parse.
  const std::string& Title() const { return title_; }
  const std::string& BaseUrl() const { return base_; }
  const std::string& BaseTarget() const { return baseTarget_; }

  // Sizes in points for FONT SIZE 1 to 7 (index 0 unused).
  double FontSizes[8] = {};
  double PreFontSizes[8] = {};

 private:
  friend class TFrameSetParser;
  class Scope;

  // ---- set-up
  // The text is read in place: it stays alive and unchanged until Release.
  void Prepare(std::string_view text, TSectionList& list, TParseViewer& viewer);
  void Release();

  // ---- property stack
  void PushProperties(const std::string& tag, const std::string& cls, const std::string& id,
                      TProperties* inlineStyle, const std::string& title, const std::string& pseudo);
  // With the class, ID, STYLE and title of the attributes (the current ones
  // when none are given).
  void PushProperties(const std::string& tag, const std::string& pseudo = "");
  void PushProperties(const std::string& tag, TAttributeList& attributes, const std::string& pseudo = "");
  void PushPlain(const std::string& tag);
  void PopProperties();
  void PopToTag(const std::string& tag);
  TProperties& TopProperties();
  int TopIndex() const;

  // ---- the current text section
  void NewSection(bool firstInBlock, TAttributeList* attributes = nullptr);
  void EnsureSection();
  void CloseSection();
  void DropSection();
  void SwitchFont();

  // ---- dispatch
  // The next symbol; a start tag counts against the page's budget, and a
  // page past its budget ends here (EPageCut).
  void Next();
  // Ends the parse with EPageCut when the page holds more than its budget
  // allows; what it was cut for goes to the section list.
  void CheckBudget();
  // Whether nothing CheckBudget looks at is due (no measure, no limit
  // passed): the test every token takes, the full check only when it fails.
  bool NothingDue() const;
  void CheckBudgetFully();
  THtmlSymbol Sy() const { return tok_.Sy; }
  void ParseBody(const TSymbolSet& terminators);
  void ParseElement();
  void DoBody();
  void DoAnchor();
  void EndLink();
  void DoPhrase(bool start, const std::string& tag);
  // True when an element opened now would be too deep (the start tag is
  // then counted, to pass over its end tag too).
  bool PassOverStart(const std::string& tag);
  // True for the end tag of an element whose start tag was passed over.
  bool PassOverEnd(const std::string& tag);
  // An IMG or PANEL in the current text section.
  void InsertObject(THtmlSymbol symbol);
  // An INPUT, SELECT or TEXTAREA in the current text section; the symbol
  // after the element is current afterwards.
  void DoFormControl(bool inPre);
  void ParseSelectOptions(TListBoxFormControlObj* control);
  void ParseFont(bool inPre);
  // ReadNext: the symbol after the map is read (not inside PRE).
  void ParseMap(bool readNext = true);
  void ParseTitle();
  void ParseBase();
  void ParseMeta();
  void ParseLink();
  void ParseBgSound();
  void ParseStyle();
  void LoadStyleSheet(const std::string& href);
  // Whether a linked sheet is read: the first time it is linked, and while
  // the page links no more than it may.
  // Counts what a map's areas or a list's choices took; every so many bytes
  // (kTextPerMeasure) the page is measured, whatever its text says.
  void Grown(std::int64_t bytes);
  // Whether the page has room for the bytes a rule of a style sheet being
  // read will take (see TSheetRoom).
  TSheetRoom SheetRoom();
  bool FirstLinkOf(const std::string& sheet);

  // ---- blocks
  TBlock* OpenBlock(TAttributeList* attributes);
  void DropLastMargin(TBlock& block);
  void ParseParagraph(const TSymbolSet& terminators);
  void ParseBreak();
  void ParseHeading();
  void ParseRule();
  // False when the list was too deep: its tag was passed over.
  bool ParseList(THtmlSymbol listSymbol, const TSymbolSet& terminators);
  void ParseListItem(THtmlSymbol listKind, THtmlSymbol itemSymbol, int number, const TSymbolSet& terminators,
                     bool plain, char numberingType);
  void ParseBlockElement(THtmlSymbol symbol, const TSymbolSet& terminators);
  void ParseForm(const TSymbolSet& terminators);
  void ParsePre();
  void ParsePlainTextBody();
  void ParseTable();
  void ApplyAlign(const std::string& align);
  std::string AlignFromAttribute() const;
  // VALIGN as a cell's vertical alignment: 1 top (also baseline), 2 middle,
  // 4 bottom, else the default.
  std::uint8_t VAlignFromAttribute(std::uint8_t defaultValue) const;

  THtmlTokenizer tok_;
  TPropStack stack_;
  TSectionList* list_ = nullptr;
  TParseViewer* viewer_ = nullptr;
  void* sender_ = nullptr;
  TCellBasic* cell_ = nullptr;
  std::unique_ptr<TSection> section_;
  TBodyBlock* body_ = nullptr;
  TUrlTarget link_;
  bool linkOpen_ = false;
  ThtmlForm* form_ = nullptr;
  int baseFontSize_ = 3;
  bool noBreak_ = false;
  std::uint8_t script_ = 0;  // 0 none, 1 SUB, 2 SUP
  int listLevel_ = 0;
  int tableDepth_ = 0;
  int nesting_ = 0;  // open lists, DIV, CENTER, FORM and BLOCKQUOTE elements
  std::int64_t elements_ = 0;              // start tags read
  std::int64_t objects_ = 0;               // pictures, panels and form controls made
  int measureAt_ = 0;                      // where in the text the page is measured next
  const TPageBudget* budget_;              // the budget setting (read live: a test may change it)
  std::int64_t grown_ = 0;                 // bytes a map's areas or a list's choices took since the last measure
  std::set<std::string> sheetsLinked_;     // the style sheets the page linked, each read once
  // Measures what the page holds while it is read.
  std::unique_ptr<TPageMeasure> measure_;
  std::map<std::string, int> passedOver_;  // start tags passed over, by name
  bool bodySeen_ = false;
  bool converted_ = false;
  bool running_ = false;
  std::string title_, base_, baseTarget_;
  TIncludeHandler onInclude_;
  TSoundType onSound_;
  // The STYLE attributes of the open elements, which their stack entries point at.
  std::map<const TProperties*, std::unique_ptr<TProperties>> inlineStyles_;
  // The styles of the elements opened lately, for the next ones opened alike.
  TStyleMemo styleMemo_;
  TMetaType onMeta_;
  TScriptHandler onScript_;
};

// Whether a symbol is a start tag that opens an element (and counts
// against the page's budget of elements).
bool OpensElement(THtmlSymbol symbol);

// A parse ended at the page's budget: what was built before stays.
class EPageCut : public std::runtime_error {
 public:
  EPageCut() : std::runtime_error("page cut at its budget") {}
};

// A copy of an attribute list (an element keeps its own attributes while the
// tokenizer reads on).
std::unique_ptr<TAttributeList> CopyAttributes(const TAttributeList& source);

// A page that begins with the UTF-8 byte order mark (which is dropped), or
// whose META tag declares UTF-8 (as charset="utf-8" or as the content type's
// charset) in its first 4 KB, in the program's 8-bit text: each character
// that Windows-1252 has becomes its byte, any other becomes a numeric
// character reference, and bytes that are not UTF-8 stay as they are. Other
// pages come back unchanged.
std::string PageTextAsAnsi(std::string page);

}  // namespace qx::html
