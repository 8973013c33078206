#include "documents/history_window.h"

#include <QListWidgetItem>

#include "platform/ui/font.h"

namespace qx::documents {

namespace {

// The history form's key code of a Qt key (F2 is 113), or 0.
int HistoryKeyOf(int qtKey) {
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return 112 + (qtKey - Qt::Key_F1);
  return 0;
}

TGlobalForm<TBrowserXForm> g_browserXForm;

}  // namespace

TBrowserXForm::TBrowserXForm(TBrowserX& fetcher) : fetcher_(fetcher) {
  SetCaption("History");
  setFont(ToQFont(TFont{"MS Sans Serif", -11}));
  SetWidth(475);
  SetHeight(263);
  ListBox1 = new TListBox(this);
  ListBox1->SetBounds(0, 0, ClientWidth(), ClientHeight());
  ListBox1->SetItems(fetcher_.History.Lines);
  ListBox1->OnDblClick = [this] { SetModalResult(mrOk); };
  SetKeyPreview(true);
  OnKeyUp = [this](int& key, Qt::KeyboardModifiers) {
    if (fetcher_.History.KeyUp(HistoryKeyOf(key))) {
      ListBox1->SetItems(fetcher_.History.Lines);
      key = 0;
    }
  };
}

void TBrowserXForm::SetHistoryLists(const std::vector<std::string>& urls, const std::vector<std::string>& titles) {
  fetcher_.History.SetHistoryLists(urls, titles);
  ListBox1->SetItems(fetcher_.History.Lines);
}

int TBrowserXForm::SelectedIndex() const {
  // The current row alone is no choice: the list makes its first row
  // current when it takes the focus.
  const QList<QListWidgetItem*> chosen = ListBox1->selectedItems();
  return chosen.isEmpty() ? -1 : ListBox1->row(chosen.front());
}

void TBrowserXForm::RefreshList() {
  if (ListBox1->Items() != fetcher_.History.Lines) ListBox1->SetItems(fetcher_.History.Lines);
}

void TBrowserXForm::DoShow() {
  RefreshList();
  TForm::DoShow();
}

void TBrowserXForm::DoResize() {
  if (ListBox1 != nullptr) ListBox1->SetBounds(0, 0, ClientWidth(), ClientHeight());
  TForm::DoResize();
}

TBrowserXForm* BrowserXForm() { return g_browserXForm.Get(); }

}  // namespace qx::documents
