#include "documents/toc_list.h"

#include <cctype>
#include <optional>

namespace qx::documents {

namespace {

class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}
  // The next line, or nothing at the end of the text.
  std::optional<std::string> Next() {
    if (at_ >= text_.size()) return std::nullopt;
    size_t end = at_;
    while (end < text_.size() && text_[end] != '\r' && text_[end] != '\n') ++end;
    std::string line(text_.substr(at_, end - at_));
    at_ = end;
    if (at_ < text_.size() && text_[at_] == '\r') ++at_;
    if (at_ < text_.size() && text_[at_] == '\n') ++at_;
    return line;
  }

 private:
  std::string_view text_;
  size_t at_ = 0;
};

// A line with its tabs counted and stripped; level -1 marks the end.
struct Pending {
  std::string Text;
  int Level = -1;
};

Pending Take(std::optional<std::string> line) {
  if (!line) return {};
  size_t tabs = 0;
  while (tabs < line->size() && (*line)[tabs] == '\t') ++tabs;
  return {line->substr(tabs), static_cast<int>(tabs)};
}

// Adds the entries of Depth starting with Line under Parent; returns the
// first line that belongs to none of them.
Pending AddTocItems(Pending line, int depth, std::vector<TTocEntry>& parent, LineReader& in) {
  while (line.Level == depth) {
    TTocEntry e;
    const size_t bar = line.Text.find('|');
    if (bar == std::string::npos) {
      e.Caption = line.Text;
    } else {
      e.Caption = line.Text.substr(0, bar);
      e.Target = line.Text.substr(bar + 1);
    }
    parent.push_back(std::move(e));
    line = Take(in.Next());
    if (line.Level > depth) line = AddTocItems(std::move(line), line.Level, parent.back().Children, in);
  }
  return line;
}

}  // namespace

std::vector<TTocEntry> ParseTocList(std::string_view text) {
  std::vector<TTocEntry> items;
  LineReader in(text);
  Pending line = Take(in.Next());
  while (line.Level >= 0) {
    line = AddTocItems(std::move(line), 0, items, in);
    // A line left over at another depth is dropped.
    if (line.Level != 0) line = Take(in.Next());
  }
  return items;
}

std::string TocListPath(const std::string& pagePath) {
  const size_t sep = pagePath.find_last_of("/\\");
  const std::string dir = sep == std::string::npos ? std::string() : pagePath.substr(0, sep + 1);
  return dir + "toc.txt";
}

bool TocTargetNamesPage(const std::string& target, const std::string& pageName) {
  std::string name = target.substr(0, target.find('#'));
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name == pageName;
}

}  // namespace qx::documents
