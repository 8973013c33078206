// Arbitrary bytes as an HTML document through the tokenizer: every symbol is
// read to the end, with the contents of SCRIPT and TEXTAREA elements taken by
// their raw readers, include directives answered with a small text, ids
// registered, and charset texts looked up (EUC-JP converts the rest once).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "html/html_tokenizer.h"

using namespace qx::html;

namespace {

struct NullArea : TTextAreaTarget {
  std::size_t Bytes = 0;
  void AppendText(const std::string& line) override { Bytes += line.size(); }
  void RestoreDefault() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string page(reinterpret_cast<const char*>(data), size);
  static const std::string included = "<b id=inc>included &amp; <!-- x --></b>";
  THtmlTokenizer t;
  TIDNameList names;
  t.IdNames = &names;
  t.OnInclude = [](const std::string&, const std::vector<std::string>&, const char*& buffer, int& length) {
    buffer = included.data();
    length = static_cast<int>(included.size());
  };
  const TScriptHandler script = [](const std::string&, const std::string&, const std::string&) {};
  t.Start(page);
  if (size > 0 && data[0] % 3 == 0) t.CodePage = 932;
  try {
    t.AdvanceChar();
    // Every call takes at least one character or ends; the bound only guards the harness.
    for (std::size_t n = 0; n < 4 * size + 16; ++n) {
      t.NextSymbol();
      if (t.Sy == syEof) break;
      t.KeepBlanks = t.Sy == syPre ? true : (t.Sy == syPreEnd ? false : t.KeepBlanks);
      if (t.Sy == syScript) t.ReadScript(n % 2 ? &script : nullptr);
      if (t.Sy == syTextarea) {
        NullArea area;
        t.ReadTextAreaText(area);
      }
      if (t.Sy == syMeta) {
        int charset = 0;
        if (const TAttribute* a = t.Attributes.Find(syContent)) t.CharsetFromName(a->Text, charset);
      }
      if (t.Sy == syStyle) t.AdvanceChar();
      (void)t.Token.GetText();
    }
  } catch (const EParseError&) {
    // A comment left open at the end: the parse keeps what came before.
  }
  (void)THtmlTokenizer::JisToShiftJis(page);
  (void)THtmlTokenizer::EucToShiftJis(page);
  return 0;
}
