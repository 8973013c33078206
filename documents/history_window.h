// The history form (`TBrowserXForm`, caption "History"): a modal list of the
// web document window's history over the document fetcher. The list shows
// the history's titles, and until they are set the trace of the fetcher's
// web requests; F2, F3 and F4 switch it to the titles, the addresses and
// the object list; a double click on the list chooses an entry.
#pragma once

#include <string>
#include <vector>

#include "documents/document_fetcher.h"
#include "platform/ui/form.h"
#include "platform/ui/standard_controls.h"

namespace qx::documents {

class TBrowserXForm : public TForm {
 public:
  // The form over a fetcher (the program's own by default; not owned).
  explicit TBrowserXForm(TBrowserX& fetcher = BrowserX());

  // Fills the whole form.
  TListBox* ListBox1 = nullptr;

  TBrowserX& Fetcher() const { return fetcher_; }

  // Copies the history (newest entry first) and shows its titles.
  void SetHistoryLists(const std::vector<std::string>& urls, const std::vector<std::string>& titles);
  // The history index of the chosen entry: the row selected in the list,
  // -1 when none is.
  int SelectedIndex() const;
  // Brings the list up to the fetcher's lines (traces added meanwhile).
  void RefreshList();

  void DoShow() override;
  void DoResize() override;

 private:
  TBrowserX& fetcher_;
};

// The program's history form, made on first use; the application owns it.
TBrowserXForm* BrowserXForm();

}  // namespace qx::documents
