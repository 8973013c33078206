// The favourites form TDoc1FavForm ("Favorites", declared in
// document_settings_forms.h): the web window's list of kept addresses, stored
// by the window's property persistence, with the one-time take-over of the
// list file of earlier versions.
#include <algorithm>
#include <limits>

#include "documents/document_settings_forms.h"
#include "platform/core/ini_file.h"
#include "platform/core/number_text.h"
#include "platform/core/paths.h"
#include "platform/core/published_properties.h"
#include "platform/core/string_list.h"
#include "platform/core/text.h"
#include "platform/ui/message_boxes.h"

namespace qx::documents {

namespace {

// The list box as the persistence sees it: its lines are a string list of
// class "TListBoxStrings".
class TFavouritesListBox : public TWinControl {
 public:
  using TWinControl::TWinControl;
  std::string ClassName() const override { return "TListBox"; }
  TPersistentStrings Items{"TListBoxStrings"};
};

void RegisterFavouritesClasses() {
  RegisterBasicClasses();
  if (IsRegisteredClass("TListBox")) return;
  TPropInfo items;
  items.Name = "Items";
  items.Type = {TTypeKind::Class, "TStrings", {}, "TStrings"};
  items.GetObj = [](const TPersistent& o) -> TPersistent* {
    return &const_cast<TFavouritesListBox&>(static_cast<const TFavouritesListBox&>(o)).Items;
  };
  RegisterPublishedClass("TListBox", "TWinControl", {items});
}

// The addresses of a list file of earlier versions. The count comes from a
// file the user can edit: nothing past the last item the section holds is
// read, so a wrong count cannot run the list out of memory.
std::vector<std::string> ReadLegacyFavourites(const std::string& fileName) {
  TIniFile ini(fileName);
  TStringList keys;
  ini.ReadSection("ListBox1", keys);
  int held = 0;
  for (int k = 0; k < keys.Count(); ++k) {
    int index = 0;
    if (StartsText("Item", keys[k]) && TryStrToInt(std::string_view(keys[k]).substr(4), index) && index >= 0 &&
        index < std::numeric_limits<int>::max())
      held = std::max(held, index + 1);
  }
  const int count = std::min(ini.ReadInteger("ListBox1", "Count", 0), held);
  std::vector<std::string> items;
  for (int i = 0; i < count; ++i) items.push_back(ini.ReadString("ListBox1", "Item" + IntToStr(i), ""));
  return items;
}

}  // namespace

TDoc1FavForm::TDoc1FavForm(std::string legacyFile)
    : legacyFile_(legacyFile.empty() ? ConfigDir() + "favorites.ini" : std::move(legacyFile)) {
  SetCaption("Favorites");
  SetBounds(0, 0, 531, 300);
  // It comes up over the web window it serves, not over the main window's caption.
  SetPosition(poOwnerFormCenter);
  QWidget* c = Client();
  ListBox1 = new TListBox(c);
  Edit1 = new TEdit(c);
  AddButton = new TButton(c, "Add");
  DeleteButton = new TButton(c, "Delete");
  SelectButton = new TButton(c, "Select");
  SelectButton->ModalResult = mrOk;
  HelpButton = new TButton(c, "Help");
  Layout();

  RegisterFavouritesClasses();
  components_ = std::make_unique<TCustomForm>(nullptr);
  components_->SetName("Doc1FavForm");
  components_->Caption = "Favorites";
  auto* box = new TFavouritesListBox(components_.get());
  box->SetName("ListBox1");
  box->SetParent(components_.get());
  items_ = &box->Items;
  oxPersist1 = new ToxPersist(components_.get());
  oxPersist1->SetName("oxPersist1");
  oxPersist1->StorageType = oxpFile;
  oxPersist1->FileStorageDirectory = oxpApplication;
  oxPersist1->Items.Add("ListBox1;Items;101;ListBox1_Items;;1;0;0;;");
  // One restore only: the queued one finds it done when the window ran it
  // early, or under way when it runs from the loop of a box that the first
  // one shows (a damaged value is reported once).
  oxPersist1->BeforeLoad = [this](ToxPersist&, bool& cancel) {
    cancel = restored_ || restoring_;
    if (!cancel) restoring_ = true;
  };
  oxPersist1->AfterLoad = [this](ToxPersist&) {
    restoring_ = false;
    AfterRestore();
  };
  // Until the stored list has been read, the window's list is not the
  // user's: saving it then would wipe the stored favourites.
  oxPersist1->BeforeSave = [this](ToxPersist&, bool& cancel) {
    cancel = !restored_;
    if (cancel) return;
    items_->Lines.Clear();
    for (const std::string& address : ListBox1->Items()) items_->Lines.Add(address);
  };
  oxPersist1->Loaded();

  AddButton->OnClick = [this] {
    EnsureRestored();
    ListBox1->Add(Edit1->Text());
    Save();
  };
  DeleteButton->OnClick = [this] {
    EnsureRestored();
    const int i = ListBox1->ItemIndex();
    if (i < 0) return;
    delete ListBox1->takeItem(i);
    SelectButton->SetVisible(ListBox1->ItemIndex() >= 0 && ListBox1->currentItem() != nullptr &&
                             ListBox1->currentItem()->isSelected());
    Save();
  };
  ListBox1->OnClick = [this] {
    const int i = ListBox1->ItemIndex();
    if (i < 0) return;
    Edit1->SetText(ListBox1->Item(i));
    SelectButton->SetVisible(true);
  };
  HelpButton->OnClick = [] { ShowMessage(kFavoritesHelp); };
  SelectButton->SetVisible(false);
}

// The list is saved as the window goes (the persistence's own save).
TDoc1FavForm::~TDoc1FavForm() { components_.reset(); }

void TDoc1FavForm::EnsureRestored() {
  if (!restored_) oxPersist1->Restore();
}

void TDoc1FavForm::AfterRestore() {
  ListBox1->SetItems(items_->Lines.Lines());
  restored_ = true;
  TakeOverLegacyList();
}

// The addresses of the old list file join the list (those it lacks, in
// their order); once they are safely stored the old file is renamed, so it
// is read only this once and stays on disk for the user.
void TDoc1FavForm::TakeOverLegacyList() {
  if (!FileExists(legacyFile_)) return;
  std::vector<std::string> items = ListBox1->Items();
  try {
    for (const std::string& address : ReadLegacyFavourites(legacyFile_))
      if (std::find(items.begin(), items.end(), address) == items.end()) items.push_back(address);
  } catch (const std::exception& e) {
    ShowError(e.what());
    return;
  }
  ListBox1->SetItems(items);
  if (!Save()) return;  // the old file is read again next time
  std::string backup = legacyFile_ + ".bak";
  for (int n = 2; FileExists(backup); ++n) backup = legacyFile_ + ".bak" + IntToStr(n);
  RenameFile(legacyFile_, backup);
}

void TDoc1FavForm::Layout() {
  const int w = ClientWidth(), h = ClientHeight();
  Edit1->SetBounds(8, 8, std::max(0, w - 100), 22);
  ListBox1->SetBounds(8, 38, std::max(0, w - 100), std::max(0, h - 46));
  AddButton->SetBounds(w - 84, 8, 76, 25);
  DeleteButton->SetBounds(w - 84, 40, 76, 25);
  SelectButton->SetBounds(w - 84, 72, 76, 25);
  HelpButton->SetBounds(w - 84, 104, 76, 25);
}

void TDoc1FavForm::DoResize() {
  Layout();
  TForm::DoResize();
}

void TDoc1FavForm::DoShow() {
  EnsureRestored();
  TForm::DoShow();
}

void TDoc1FavForm::DoActivate() {
  SelectButton->SetVisible(false);
  TForm::DoActivate();
}

void TDoc1FavForm::TakeChoice() {
  QListWidgetItem* item = ListBox1->currentItem();
  chosen_ = item != nullptr && item->isSelected() ? FromQ(item->text()) : std::string();
}

void TDoc1FavForm::DoClose(TCloseAction& action) {
  TakeChoice();
  TForm::DoClose(action);
}

// "Select" ends the modal show without a close.
void TDoc1FavForm::DoHide() {
  TakeChoice();
  TForm::DoHide();
}

// Writes the list now; false (and the error shown) when it could not be
// stored, the list staying as shown and the file as it was.
bool TDoc1FavForm::Save() {
  if (!restored_) return false;
  try {
    oxPersist1->Save();
    return true;
  } catch (const std::exception& e) {
    ShowError(std::string("The favourites could not be saved: ") + e.what());
    return false;
  }
}

}  // namespace qx::documents
