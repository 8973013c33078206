#pragma once
// The contents list "toc.txt" of a page directory: one entry a line, the
// leading tabs giving the depth, then "caption|target" (the target a page
// name, optionally followed by "#" and a position). A line without "|" is a
// caption without target.
//
// Nesting follows the chain of open levels: a deeper line opens a level under
// the entry before it, however many tabs deeper; a line at an open level is
// the next entry there and closes the levels below; a line at neither depth
// is dropped with every line after it up to the next top-level line. Deeper
// lines before the first top-level line are dropped too.

#include <string>
#include <string_view>
#include <vector>

namespace qx::documents {

struct TTocEntry {
  std::string Caption;
  std::string Target;
  std::vector<TTocEntry> Children;
};

// The entries of a list's text (CR, LF or CRLF line ends).
std::vector<TTocEntry> ParseTocList(std::string_view text);

// The list file of a page path: every "\" and "/" taken as a separator, the
// directory part joined with "toc.txt".
std::string TocListPath(const std::string& pagePath);

// Whether a target names the page: the target before any "#", upper-cased,
// equals PageName exactly.
bool TocTargetNamesPage(const std::string& target, const std::string& pageName);

}  // namespace qx::documents
