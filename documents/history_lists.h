// The lists behind the history form: the web document window's history
// (its addresses and titles), the form's object list, and the lines that
// the form's list shows (the titles, the addresses or the objects, and in
// between the fetcher's trace of its web requests). No window.
#pragma once

#include <string>
#include <vector>

namespace qx::documents {

// Key codes of the keys the history form answers (on key up).
inline constexpr int kHistoryKeyTitles = 113;   // F2
inline constexpr int kHistoryKeyURLs = 114;     // F3
inline constexpr int kHistoryKeyObjects = 115;  // F4

class THistoryLists {
 public:
  // The history as the web document window gave it, newest entry first:
  // entry i of both lists is history index i.
  std::vector<std::string> URLs;
  std::vector<std::string> Titles;
  // The object list. Nothing ever puts an entry into it; F4 shows it.
  std::vector<std::string> Objects;
  // What the list shows. The fetcher appends the trace of each web request
  // here; showing a list replaces them.
  std::vector<std::string> Lines;

  // Copies both lists and shows the titles.
  void SetHistoryLists(const std::vector<std::string>& urls, const std::vector<std::string>& titles);
  // A key released on the form: F2 shows the titles, F3 the addresses, F4
  // the object list; true when the key was one of them.
  bool KeyUp(int key);
};

}  // namespace qx::documents
