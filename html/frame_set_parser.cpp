/*
 * Tells whether a document is a frame set and walks such a document into the viewer's building
 * calls, borrowing the tokenizer and the result fields of a THtmlParser instead of keeping its
 * own. Both entry points refuse a busy parser, read the text, and then run Start, one walk and
 * Finish in that order. Start marks the parser as running and clears old results; Finish drops the
 * text and handlers but leaves the title and bases for the caller. Scan only looks for a FRAMESET,
 * while ParseDocument builds sets recursively and may be ended by the page budget.
 */
#include "html/frame_set_parser.h"

#include <stdexcept>

#include "html/layout_error_host.h"
#include "html/page_budget.h"
#include "html/parser_symbol_sets.h"
#include "platform/core/streams.h"
#include "platform/core/string_list.h"

namespace qx::html {

// The frame-set walk over the parser's tokenizer and results.
class TFrameSetParser {
 public:
  TFrameSetParser(THtmlParser& parser, TFrameSetViewerBase* viewer) : p_(parser), viewer_(viewer) {}

  // The document's text; false when the data for its kind is missing.
  static bool ReadSource(const TFrameDocumentSource& source, std::string& text) {
    text.clear();
    switch (source.Kind) {
      case 0: {
        TStringList lines;
        lines.LoadFromFile(source.DocumentName);
        text = lines.Text();
        return true;
      }
      case 1:
        if (!source.Buffer) return false;
        // A buffer that is present but has a size of zero or less counts as an empty document, not
        // as missing data.
        if (source.BufferSize > 0) text.assign(source.Buffer, static_cast<std::size_t>(source.BufferSize));
        return true;
      case 2:
        if (!source.Strings) return false;
        text = source.Strings->Text();
        return true;
      case 3: {
        if (!source.Stream) return false;
        source.Stream->SetPosition(0);
        std::string bytes(static_cast<std::size_t>(std::max<std::int64_t>(0, source.Stream->Size())), '\0');
        const std::int64_t got =
            bytes.empty() ? 0 : source.Stream->Read(bytes.data(), static_cast<std::int64_t>(bytes.size()));
        // The stream may deliver fewer bytes than its size promised, so the text is cut to what
        // was read. It then passes through a string list, as a file's lines do.
        bytes.resize(static_cast<std::size_t>(std::max<std::int64_t>(0, got)));
        TStringList lines;
        lines.SetText(bytes);
        text = lines.Text();
        return true;
      }
      default: return true;
    }
  }

  void Start(std::string text, void* sender, TMetaType metaHandler = nullptr) {
    p_.running_ = true;
    p_.onMeta_ = std::move(metaHandler);
    p_.sender_ = sender;
    p_.viewer_ = nullptr;
    p_.onInclude_ = nullptr;
    p_.onSound_ = nullptr;
    p_.onScript_ = nullptr;
    // Finish leaves these fields alone because they are results, so the values of the previous
    // document have to be cleared here.
    p_.title_.clear();
    p_.base_.clear();
    p_.baseTarget_.clear();
    p_.noBreak_ = false;
    p_.converted_ = false;
    p_.elements_ = 0;
    // Read as a page is: a byte order mark or a META tag that says UTF-8.
    text = PageTextAsAnsi(std::move(text));
    // ESC $ @ and ESC $ B are the ISO-2022-JP sequences that switch to two-byte Japanese
    // characters; either one is enough to convert the whole text.
    if (text.find("\x1B$@") != std::string::npos || text.find("\x1B$B") != std::string::npos) {
      text = THtmlTokenizer::JisToShiftJis(text);
      p_.converted_ = true;
    }
    p_.tok_.Start(std::move(text));
    p_.tok_.OnInclude = nullptr;
    p_.tok_.IdNames = nullptr;
    p_.tok_.TagCut = false;
    p_.tok_.RoomFor = [](std::int64_t bytes) { return bytes <= PageBudget().Bytes; };
    p_.stack_.Items.clear();
    p_.stack_.Push();
  }

  void Finish() {
    // Only the working state goes: title_, base_ and baseTarget_ must survive for the caller to
    // read.
    p_.stack_.Items.clear();
    p_.tok_.Attributes.Clear();
    p_.tok_.Start(std::string());
    p_.onMeta_ = nullptr;
    p_.sender_ = nullptr;
    p_.running_ = false;
  }

  // Must not touch viewer_, which is null when IsFrameSetDocument scans. A FRAMESET behind a TITLE
  // answers true; one behind a symbol in kPageContentStarts is never reached.
  bool Scan() {
    THtmlTokenizer& tok = p_.tok_;
    tok.AdvanceChar();
    tok.NextSymbol();
    for (;;) {
      if (tok.Sy == syFrameset) return true;
      if (tok.Sy == syEof || kPageContentStarts.Contains(tok.Sy)) return false;
      if (tok.Sy == syScript) tok.ReadScript(nullptr);
      tok.NextSymbol();
    }
  }

  void ParseDocument(TSubFrameSet* set, const std::string& documentName) {
    THtmlTokenizer& tok = p_.tok_;
    tok.AdvanceChar();
    Next();
    // Each case has to leave a new symbol current. ParseFrameSet and SkipNoFrames stop on their
    // end symbol, so Next follows them; the parser's own methods are called without it and are
    // relied on to move on themselves.
    while (tok.Sy != syEof && !kPageContentStarts.Contains(tok.Sy)) {
      switch (tok.Sy) {
        case syTitle: p_.ParseTitle(); break;
        case syBase: p_.ParseBase(); break;
        case syFrameset:
          ParseFrameSet(set, documentName, 1);
          Next();
          break;
        case syNoframes:
          SkipNoFrames();
          Next();
          break;
        case syScript:
          tok.ReadScript(nullptr);
          Next();
          break;
        case syBgsound: p_.ParseBgSound(); break;
        case syMeta: p_.ParseMeta(); break;
        default: Next();
      }
    }
  }

 private:
  // Moves with Next, so elements inside NOFRAMES still count towards the page budget.
  void SkipNoFrames() {
    THtmlTokenizer& tok = p_.tok_;
    while (tok.Sy != syNoframesEnd && tok.Sy != syEof) Next();
  }

  // One FRAMESET; returns with its end tag (or the end of the text) current.
  void ParseFrameSet(TSubFrameSet* set, const std::string& documentName, int depth) {
    THtmlTokenizer& tok = p_.tok_;
    // The attributes belong to the current tag, so they are applied before Next reads another one.
    viewer_->ApplyFrameSetAttributes(set, tok.Attributes);
    try {
      Next();
      while (tok.Sy != syFramesetEnd && tok.Sy != syEof) {
        switch (tok.Sy) {
          case syFrameset:
            // Sets nested deeper than the limit are passed over; their frames
            // join the set around them.
            if (depth < kMaxNestingDepth) ParseFrameSet(viewer_->AddNestedFrameSet(set), documentName, depth + 1);
            break;
          case syFrame: viewer_->AddFrame(set, tok.Attributes, documentName); break;
          case syNoframes: SkipNoFrames(); break;
          case syScript: tok.ReadScript(nullptr); break;
          default: break;
        }
        // A nested set, a NOFRAMES or a script may have run to the end of the text; no symbol is
        // asked for behind it.
        if (tok.Sy == syEof) break;
        Next();
      }
    } catch (const EPageCut&) {
      // A walk cut at the budget leaves every set it opened finished.
      viewer_->FinishFrameSet(set);
      // Passed on so that each enclosing set is finished too, the innermost first, before
      // ParseFrameDocument reports the cut.
      throw;
    }
    viewer_->FinishFrameSet(set);
  }

  // The next symbol: the walk is held to the page's budget of elements and
  // of one tag's attributes, and ends where it passes them (Cut tells why).
  void Next() {
    THtmlTokenizer& tok = p_.tok_;
    tok.NextSymbol();
    // With a budget of 100 elements the hundredth still passes and the next one throws. If both
    // limits are passed at once, pcMemory is the reason kept.
    if (OpensElement(tok.Sy)) ++p_.elements_;
    if (p_.elements_ > PageBudget().Elements) Cut = pcElements;
    if (tok.TagCut) Cut = pcMemory;
    if (Cut != 0) throw EPageCut();
  }

 public:
  // Zero while the walk is within its budget, otherwise a TPageCut value. ParseFrameDocument uses
  // it to tell a cut from other runtime errors, which it does not report.
  unsigned Cut = 0;

 private:
  THtmlParser& p_;
  TFrameSetViewerBase* viewer_;
};

bool IsFrameSetDocument(THtmlParser& parser, const TFrameDocumentSource& source) {
  if (parser.Busy()) return false;
  std::string text;
  // Read before Start, so an error from the source leaves the parser unmarked and there is nothing
  // to undo.
  if (!TFrameSetParser::ReadSource(source, text)) return false;
  TFrameSetParser scan(parser, nullptr);
  scan.Start(std::move(text), nullptr);
  bool result = false;
  try {
    result = scan.Scan();
  } catch (const std::runtime_error&) {
    result = false;
  }
  scan.Finish();
  return result;
}

bool ParseFrameDocument(THtmlParser& parser, TFrameSetViewerBase& viewer, TSubFrameSet* set,
                        const TFrameDocumentSource& source, TMetaType metaHandler) {
  if (parser.Busy()) return false;
  std::string text;
  // Missing data is not the busy case: the answer is true, though the viewer is never called.
  if (!TFrameSetParser::ReadSource(source, text)) return true;
  TFrameSetParser walk(parser, &viewer);
  walk.Start(std::move(text), set, std::move(metaHandler));
  try {
    walk.ParseDocument(set, source.DocumentName);
  } catch (const std::runtime_error&) {
    // The frames built so far stay; a walk cut at the budget says so.
    if (walk.Cut != 0) CurrentLayoutErrorHost().ShowError(PageCutMessage(static_cast<TPageCut>(walk.Cut)));
  } catch (...) {
    // Other exceptions reach the caller, but the parser is released first; otherwise running_
    // would stay set after the failed walk.
    walk.Finish();
    throw;
  }
  walk.Finish();
  return true;
}

}  // namespace qx::html
