#include "skin/persistence_setup_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <filesystem>

#include "platform/core/paths.h"
#include "skin/persistence_window_hooks.h"

namespace qx {
namespace {

class TLinesBox : public TWinControl {
 public:
  using TWinControl::TWinControl;
  std::string ClassName() const override { return "TLinesBox"; }
  TPersistentStrings Items{"TListBoxStrings"};
};

void RegisterLinesBox() {
  RegisterBasicClasses();
  TPropInfo items;
  items.Name = "Items";
  items.Type = {TTypeKind::Class, "TStrings", {}, "TStrings"};
  items.GetObj = [](const TPersistent& o) -> TPersistent* {
    return &const_cast<TLinesBox&>(static_cast<const TLinesBox&>(o)).Items;
  };
  RegisterPublishedClass("TLinesBox", "TWinControl", {items});
}

struct Favourites {
  Favourites() {
    RegisterLinesBox();
    form.SetName("Doc1FavForm");
    form.Caption = "Favourites";
    list = new TLinesBox(&form);
    list->SetName("ListBox1");
    list->Items.Lines.Add("first");
    persist = new ToxPersist(&form);
    persist->SetName("oxPersist1");
    persist->Items.Add("(TForm);Caption;;Title;;;0;1;The window's title");
    persist->Items.Add("ListBox1;Items;101;Lines;;;0;1;The favourites");
    persist->Items.Add("ListBox1;Items;101;NotOffered;;;0;0;");
  }
  TCustomForm form{nullptr};
  TLinesBox* list;
  ToxPersist* persist;
};

void ClickItem(TListBox* box, int index) {
  QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->visualItemRect(box->item(index)).center());
}

TEST(PersistenceSetupDialog, EditsOfferedItemsAndApplies) {
  Favourites f;
  ToxPersistEdit dialog(*f.persist);
  dialog.Show();
  EXPECT_EQ(dialog.Caption(), "Favourites Setup Dialog");
  ASSERT_EQ(dialog.lbValues->Items(), (std::vector<std::string>{"Title", "Lines"}));

  ClickItem(dialog.lbValues, 0);
  EXPECT_EQ(dialog.Label1->Caption(), "string");
  ASSERT_TRUE(dialog.Edit1->isVisible());
  EXPECT_EQ(dialog.Edit1->Text(), "Favourites");
  EXPECT_EQ(dialog.lblDescription->Caption(), "The window's title");
  EXPECT_FALSE(dialog.ApplyButton->isEnabled());
  dialog.Edit1->selectAll();
  QTest::keyClicks(dialog.Edit1, "Links I keep");
  EXPECT_TRUE(dialog.ApplyButton->isEnabled());
  EXPECT_EQ(dialog.StatusValue->Text(), "Links I keep");
  EXPECT_EQ(f.form.Caption, "Favourites");  // nothing changes before Apply
  QTest::mouseClick(dialog.ApplyButton, Qt::LeftButton);
  EXPECT_EQ(f.form.Caption, "Links I keep");
  EXPECT_FALSE(dialog.ApplyButton->isEnabled());

  ClickItem(dialog.lbValues, 1);
  EXPECT_EQ(dialog.Label1->Caption(), "TListBoxStrings");
  ASSERT_TRUE(dialog.Memo1->isVisible());
  EXPECT_EQ(dialog.Memo1->Lines(), std::vector<std::string>{"first"});
  dialog.Memo1->moveCursor(QTextCursor::End);
  QTest::keyClick(dialog.Memo1, Qt::Key_Return);
  QTest::keyClicks(dialog.Memo1, "second");
  QTest::mouseClick(dialog.OKButton, Qt::LeftButton);
  EXPECT_EQ(f.list->Items.Lines.Lines(), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(dialog.ModalResult(), mrOk);
}

TEST(PersistenceSetupDialog, RestoreWaitsForTheMessageLoop) {
  InstallPersistenceWindowHooks();
  const auto dir = std::filesystem::temp_directory_path() / ("persist_ui_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  ::setenv("QX_CONFIG_DIR", (dir.string() + "/").c_str(), 1);
  {
    Favourites f;
    f.persist->Loaded();
    f.list->Items.Lines.Add("kept");
  }
  {
    Favourites f;
    f.list->Items.Lines.Clear();
    f.persist->Loaded();
    EXPECT_EQ(f.list->Items.Lines.Count(), 0);
    QApplication::processEvents();
    EXPECT_EQ(f.list->Items.Lines.Lines(), (std::vector<std::string>{"first", "kept"}));
  }
  ::unsetenv("QX_CONFIG_DIR");
  ToxPersist::QueueCall = nullptr;
  ToxPersist::ShowExceptBox = nullptr;
  ToxPersist::SetupDialog = nullptr;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qx
