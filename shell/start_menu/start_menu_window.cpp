#include "shell/start_menu/start_menu_window.h"

#include <QAction>
#include <QIcon>
#include <QVBoxLayout>

#include "platform/ui/qt_text.h"

namespace qx::shell {

namespace {

void AddEntries(qx::TMenuItem& parent, const std::vector<TStartMenuEntry>& entries,
                const std::function<void(bool)>& onChosen) {
  // An entry with sub-entries does nothing itself.
  parent.OnClick = nullptr;
  for (const TStartMenuEntry& entry : entries) {
    qx::TMenuItem* item = parent.Add(entry.Caption);
    item->setProperty("hint", qx::ToQ(entry.Hint));
    if (!entry.ImageFile.empty()) {
      QIcon icon(qx::ToQ(entry.ImageFile));
      if (!icon.isNull() && item->Action()) item->Action()->setIcon(icon);
    }
    if (item->Action()) {
      item->Action()->setToolTip(qx::ToQ(entry.Hint));
      item->Action()->setStatusTip(qx::ToQ(entry.Hint));
    }
    if (!entry.Entries.empty()) {
      AddEntries(*item, entry.Entries, onChosen);
      continue;
    }
    item->SetEnabled(entry.Enabled);
    TStartMenuEntry chosen = entry;
    item->OnClick = [chosen, onChosen] {
      const bool loadNow = ChooseStartMenuEntry(chosen);
      if (onChosen) onChosen(loadNow);
    };
  }
}

}  // namespace

void BuildStartMenu(qx::TMenuItem& parent, const std::string& dir, std::function<void(bool loadNow)> onChosen) {
  AddEntries(parent, ReadStartMenu(dir), onChosen);
}

TMessCtrForm::TMessCtrForm() {
  SetCaption("Message Center");
  memo_ = new qx::TMemo(Client());
  memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* layout = new QVBoxLayout(Client());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(memo_);
  SetBounds(100, 100, 600, 400);
}

void TMessCtrForm::DoShow() {
  memo_->Add(">");
  qx::TForm::DoShow();
}

}  // namespace qx::shell
