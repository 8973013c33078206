// The HTML tokenizer: reads the text of one document and hands the parser a
// stream of symbols (tags with their attribute lists, runs of text, decoded
// character references, stray characters and the end of the text), each
// character with its source position. It removes comments and declarations,
// expands server-side include comments through the host, reads the raw
// contents of SCRIPT and TEXTAREA elements, and converts Japanese JIS and
// EUC text to Shift-JIS.
#pragma once

#include <array>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "html/html_symbols.h"
#include "html/html_types.h"
#include "platform/core/text.h"

namespace qx::html {

class EParseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the TEXTAREA reader fills.
class TTextAreaTarget {
 public:
  virtual ~TTextAreaTarget() = default;
  virtual void AppendText(const std::string& line) = 0;
  virtual void RestoreDefault() = 0;
};

// The host's include handler: given the command and its name=value
// parameters, it may return bytes to read in place of the directive (the
// buffer stays the handler's and must live until the parse ends).
using TIncludeHandler = std::function<void(const std::string& command, const std::vector<std::string>& params,
                                           const char*& buffer, int& size)>;
// The host's script handler: the SCRIPT's NAME and LANGUAGE and its contents.
using TScriptHandler =
    std::function<void(const std::string& name, const std::string& language, const std::string& contents)>;

class THtmlTokenizer {
 public:
  THtmlTokenizer();

  // Sets up a parse of the text; the first character is read by the first
  // AdvanceChar (which may raise EParseError for a comment left open).
  void Start(std::string text);
  // The same, reading the text in place: the caller keeps it alive, and
  // unchanged, until the next Start (a page of megabytes is not copied).
  void StartView(std::string_view text);

  char ReadChar();
  char PeekChar() const;
  void AdvanceChar() {
    if (!TakeNext()) AdvanceCharSlow();
  }
  void SkipBlanks();
  void NextSymbol();

  void ReadScript(const TScriptHandler* handler);
  void ReadTextAreaText(TTextAreaTarget& control);
  // A META or FONT charset text; the fragment "euc-jp" converts the rest of
  // the document to Shift-JIS (once per parse).
  bool CharsetFromName(std::string_view text, int& charset);

  static std::string JisToShiftJis(std::string_view text);
  static std::string EucToShiftJis(std::string_view text);

  // ---- state the parser reads and sets
  THtmlSymbol Sy = syEof;
  TokenObj Token;
  TAttributeList Attributes;
  int HeadingLevel = 0;
  int TagPos = 0;
  char Ch = ' ';       // current character (line ends as 13, tabs as blanks)
  char LCh = ' ';      // its upper-case form
  int SourcePos = -1;  // position counter of the main text
  int CurrentPos = 0;  // source position of the current character
  bool RawMode = false;
  bool KeepBlanks = false;
  int CodePage = 1252;  // code page of the current document text
  TIDNameList* IdNames = nullptr;
  TIncludeHandler OnInclude;
  // Whether the page has room for so many bytes of one tag's attributes;
  // a tag whose attributes pass it keeps those before (TagCut is set).
  std::function<bool(std::int64_t bytes)> RoomFor;
  bool TagCut = false;

  bool AtEnd() const { return atEnd_; }

 private:
  enum class LineEnd { None, Cr, Lf };
  char RawByte();
  // ReadChar for the usual byte of the main text (no line end, tab or other
  // control byte, none of an include): false, with nothing read, for any
  // other. A "<" is taken only when Lt is set (it may open a comment).
  bool TakePlain(bool lt) {
    if (inInclude_ || pos_ >= doc_.size()) return false;
    const char c = doc_[pos_];
    if (static_cast<unsigned char>(c) < 32 || (c == '<' && !lt)) return false;
    ++pos_;
    ++SourcePos;
    lineEnd_ = LineEnd::None;
    Ch = c;
    LCh = UpCase(c);
    CurrentPos = SourcePos;
    return true;
  }
  // AdvanceChar for the usual byte of the main text, "<" included where it
  // opens no comment: false, with nothing read, for any other.
  bool TakeNext() {
    if (inInclude_ || pos_ >= doc_.size()) return false;
    const char c = doc_[pos_];
    if (c == '<') {
      if (!RawMode && pos_ + 1 < doc_.size() && doc_[pos_ + 1] == '!') return false;
    } else if (static_cast<unsigned char>(c) < 32) {
      return false;
    }
    return TakePlain(true);
  }
  void AdvanceCharSlow();
  // ReadChar and AdvanceChar through the usual bytes at once.
  void Read() {
    if (!TakePlain(true)) ReadChar();
  }
  void Advance() {
    if (!TakePlain(false)) AdvanceChar();
  }
  void SkipComment();
  void ReadInclude();
  void ReadTag();
  // Reads a tag's "/" and name, and the byte after them, in place when all
  // are usual bytes of the main text: false, with nothing read, otherwise.
  bool FastTagName(bool& end);
  // The symbol of a tag of the name (upper case), an end tag with End.
  static THtmlSymbol TagSymbol(std::string_view upperName, bool end);
  bool ReadAttribute();
  // Decodes the reference at "&" into Out, each byte at the position of the
  // "&"; a reference not recognised goes into Out as written.
  void ReadEntity(TokenObj& out, int codePage, bool inAttribute);
  void ReadTextRun();
  // What is left of the text run's step at which FastTextRun stopped.
  enum class RunTail { None, Advance, AdvanceBlanks };
  // The text run's steps over the usual bytes of the main text, taken in
  // place; stops at the first step that needs AdvanceChar.
  RunTail FastTextRun();
  // Adds to the token the next bytes of the main text that ReadTextRun
  // would add one by one after the current character, at most Most, and
  // makes the last of them the current character.
  void TakeWord(int most);
  // Appends to Text the next bytes of the main text up to the first byte
  // marked in Stops (which marks the control bytes), as a reading loop
  // would one by one, and makes the last of them the current character.
  void TakeBytes(std::string& text, const std::array<bool, 256>& stops);
  // Adds to Name (of Length characters, at most Most) the letters, and
  // with Dash the dashes, of the main text after the current character in
  // upper case, as a reading loop would one by one, and makes the last of
  // them the current character.
  void TakeName(char* name, std::size_t& length, std::size_t most, bool dash);
  // Appends to Text a quoted attribute value after the opening Quote (the
  // current character) and makes the closing quote the current character,
  // where the value holds only usual bytes of the main text and no
  // reference: false, with nothing read, for any other.
  bool TakeQuoted(std::string& text, char quote);
  THtmlSymbol ScriptSymbol();
  THtmlSymbol TextAreaSymbol(std::string& text);

  TokenObj scratch_;  // references inside attribute values
  void Reset();

  std::string own_;       // the text when the tokenizer holds it (Start, a converted text)
  std::string_view doc_;  // the text read
  std::size_t pos_ = 0;
  const char* inc_ = nullptr;
  std::size_t incPos_ = 0, incEnd_ = 0;
  bool inInclude_ = false;
  LineEnd lineEnd_ = LineEnd::None;
  bool inComment_ = false;
  bool atEnd_ = false;
  bool eucDone_ = false;
};

}  // namespace qx::html
