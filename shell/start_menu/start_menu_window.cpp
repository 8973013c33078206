/*
 * Turns the entry tree that ReadStartMenu returns into nested menu items and supplies the memo
 * form of the message centre. BuildStartMenu reads the tree once, and AddEntries calls itself for
 * each entry that has sub-entries. One map from icon file to image index is shared by all levels
 * of a build. A click on an entry without sub-entries goes through ChooseStartMenuEntry, and its
 * result is passed to onChosen.
 */
#include "shell/start_menu/start_menu_window.h"

#include <QAction>
#include <QIcon>
#include <QVBoxLayout>
#include <map>

#include "platform/ui/qt_text.h"

namespace qx::shell {

namespace {

// The index of an icon file in the image list, added on first use; -1 when
// the file holds no picture.
int ImageIndexOf(qx::TImageList& images, std::map<std::string, int>& known, const std::string& file) {
  if (const auto it = known.find(file); it != known.end()) return it->second;
  const QIcon icon(qx::PathToQ(file));
  int index = -1;
  if (!icon.isNull() && !icon.availableSizes().isEmpty()) {
    images.Add(icon);
    index = images.Count() - 1;
  }
  // A file without a picture is remembered as -1 too, so later entries naming it don't load it
  // again.
  known[file] = index;
  return index;
}

void AddEntries(qx::TMenuItem& parent, const std::vector<TStartMenuEntry>& entries, qx::TImageList* images,
                std::map<std::string, int>& known, const std::function<void(bool)>& onChosen) {
  // An entry with sub-entries does nothing itself.
  parent.OnClick = nullptr;
  for (const TStartMenuEntry& entry : entries) {
    qx::TMenuItem* item = parent.Add(entry.Caption);
    item->setProperty("hint", qx::ToQ(entry.Hint));
    if (!entry.ImageFile.empty()) {
      if (images) {
        const int index = ImageIndexOf(*images, known, entry.ImageFile);
        if (index >= 0) item->Tag = index;
      } else {
        QIcon icon(qx::PathToQ(entry.ImageFile));
        if (!icon.isNull() && item->Action()) item->Action()->setIcon(icon);
      }
    }
    if (item->Action()) {
      item->Action()->setToolTip(qx::ToQ(entry.Hint));
      item->Action()->setStatusTip(qx::ToQ(entry.Hint));
    }
    // An entry with sub-entries skips the Enabled setting and the click handler below.
    if (!entry.Entries.empty()) {
      AddEntries(*item, entry.Entries, images, known, onChosen);
      continue;
    }
    item->SetEnabled(entry.Enabled);
    // The click comes after this loop has ended, so the handler holds its own copy of the entry,
    // not a reference into the list.
    TStartMenuEntry chosen = entry;
    item->OnClick = [chosen, onChosen] {
      const bool loadNow = ChooseStartMenuEntry(chosen);
      if (onChosen) onChosen(loadNow);
    };
  }
}

}  // namespace

void BuildStartMenu(qx::TMenuItem& parent, const std::string& dir, qx::TImageList* images,
                    std::function<void(bool loadNow)> onChosen) {
  std::map<std::string, int> known;
  AddEntries(parent, ReadStartMenu(dir), images, known, onChosen);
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
