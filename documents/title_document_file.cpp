/*
 * Turns the bytes of a title document into a tree of entries and back. Reading goes from bytes to
 * lines, from lines to groups of four and from groups to nodes, with a leading "*" in the name as
 * the only mark of depth. Writing walks the tree depth first and flattens each field to one line,
 * which keeps the groups of four aligned for the next read. The file functions turn an
 * EStreamError into false and a message.
 */
#include "documents/title_document_file.h"

#include "platform/core/streams.h"

namespace qx::documents {

namespace {

// The lines of a text with CR, LF or CR LF line ends; a last line without
// an end counts, an empty text has none.
std::vector<std::string> SplitLines(std::string_view s) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\r' && s[i] != '\n') continue;
    lines.emplace_back(s.substr(start, i - start));
    // The LF of a CR LF pair is skipped here; taken as an end of its own it would add an empty
    // line and shift every later group of four.
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < s.size()) lines.emplace_back(s.substr(start));
  return lines;
}

void WriteNode(const TStepNode& node, bool section, std::string& out) {
  out += (section ? "*" : "") + OneLine(node.Info.Name) + "\r\n";
  out += OneLine(node.Info.Title) + "\r\n";
  out += OneLine(node.Info.Text) + "\r\n";
  out += OneLine(node.Info.Picture) + "\r\n";
}

void WriteBranch(const TStepNode& node, bool section, bool rootNode, std::string& out) {
  WriteNode(node, section, out);
  // Only the first top-level node passes true on, so its children get the "*" and deeper nodes do
  // not.
  for (const TStepNode& child : node.Children) WriteBranch(child, rootNode, false, out);
}

}  // namespace

std::vector<StepInfo> ReadStepGroups(std::string_view content) {
  const std::vector<std::string> lines = SplitLines(content);
  std::vector<StepInfo> groups;
  for (std::size_t i = 0; i < lines.size(); i += 4) {
    // Five lines give two groups, the second with the fifth line as its name and three empty
    // strings.
    auto line = [&](std::size_t k) { return i + k < lines.size() ? lines[i + k] : std::string(); };
    groups.push_back({line(0), line(1), line(2), line(3)});
  }
  return groups;
}

std::vector<TStepNode> BuildStepTree(const std::vector<StepInfo>& groups) {
  std::vector<TStepNode> tree;
  if (groups.empty()) return tree;
  tree.push_back({groups.front(), {}});
  // The latest section, by its place under the root.
  std::size_t section = 0;
  bool haveSection = false;
  for (std::size_t i = 1; i < groups.size(); ++i) {
    StepInfo info = groups[i];
    if (!info.Name.empty() && info.Name[0] == '*') {
      info.Name.erase(0, 1);
      tree.front().Children.push_back({info, {}});
      // An index stays valid when push_back moves the children; a pointer or reference might not.
      section = tree.front().Children.size() - 1;
      haveSection = true;
    } else if (haveSection) {
      tree.front().Children[section].Children.push_back({info, {}});
    } else {
      tree.push_back({info, {}});
    }
  }
  return tree;
}

std::string WriteSteps(const std::vector<TStepNode>& tree) {
  std::string out;
  for (std::size_t i = 0; i < tree.size(); ++i) WriteBranch(tree[i], false, i == 0, out);
  return out;
}

std::string OneLine(std::string_view text) {
  std::string s(text);
  // A CR LF pair becomes one blank.
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
    out += (s[i] == '\r' || s[i] == '\n') ? ' ' : s[i];
  }
  return out;
}

std::string PictureFileOf(std::string_view pictureLine) {
  const std::size_t comma = pictureLine.find(',');
  return comma == std::string_view::npos ? std::string() : std::string(pictureLine.substr(0, comma));
}

bool LoadStepsFile(const std::string& path, std::vector<TStepNode>& tree, std::string& error) {
  try {
    // The assignment comes after reading and parsing, so a file that cannot be read leaves the
    // caller's tree as it was.
    tree = ReadSteps(ReadFileBytes(path));
    return true;
  } catch (const EStreamError& e) {
    error = e.what();
    return false;
  }
}

bool ReplaceFileContents(const std::string& path, std::string_view bytes, std::string& error) {
  try {
    WriteFileBytes(path, bytes);
    return true;
  } catch (const EStreamError& e) {
    error = e.what();
    return false;
  }
}

bool SaveStepsFile(const std::string& path, const std::vector<TStepNode>& tree, std::string& error) {
  return ReplaceFileContents(path, WriteSteps(tree), error);
}

}  // namespace qx::documents
