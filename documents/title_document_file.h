// A title document's file without a window: groups of four lines (name,
// title, text, picture) read into a tree of a root, its sections and their
// steps, and written back. Lines end in CR LF when written; CR, LF or CR LF
// are read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qx::documents {

// One entry of a title document.
struct StepInfo {
  std::string Name, Title, Text, Picture;
  bool operator==(const StepInfo&) const = default;
};

// A node of the steps tree.
struct TStepNode {
  StepInfo Info;
  std::vector<TStepNode> Children;
  bool operator==(const TStepNode&) const = default;
};

// The file's groups in order; a short last group gets empty strings.
std::vector<StepInfo> ReadStepGroups(std::string_view content);
// The tree of the groups: the first group is the root (the first top-level
// node); a name starting with "*" is a section under the root (the "*"
// dropped); any other group is a step of the latest section, or a top-level
// node while no section has come.
std::vector<TStepNode> BuildStepTree(const std::vector<StepInfo>& groups);
inline std::vector<TStepNode> ReadSteps(std::string_view content) { return BuildStepTree(ReadStepGroups(content)); }

// Every node in tree order (each followed by its descendants), four lines
// each; the children of the first top-level node are written with "*".
std::string WriteSteps(const std::vector<TStepNode>& tree);

// The format has one line per field: line breaks become blanks.
std::string OneLine(std::string_view text);
// The file name of a picture line (the part before the first ","); empty
// when the line has no ",".
std::string PictureFileOf(std::string_view pictureLine);

// Reads the file; false and a message when it cannot be read.
bool LoadStepsFile(const std::string& path, std::vector<TStepNode>& tree, std::string& error);
// Writes the file through a temporary file beside it, which replaces the
// old one only when it was written whole; false and a message otherwise
// (the old file stays as it was).
bool SaveStepsFile(const std::string& path, const std::vector<TStepNode>& tree, std::string& error);
// Writes Bytes to Path the same way.
bool ReplaceFileContents(const std::string& path, std::string_view bytes, std::string& error);

}  // namespace qx::documents
