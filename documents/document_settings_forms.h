#pragma once
// The documents' specification forms and the web window's small dialogs:
//  - TDoc1eForm "Web Browser Specification": a web document's page file,
//    start page, font and colours, with a shell folder tree and file list
//    and a preview of the picked page;
//  - TFontForm "Edit Default Font and Colors", opened by its "Font" button;
//  - TDoc1FavForm "Favorites", the web window's list of kept addresses;
//  - TDoc4EForm (reports) and TDoc5EForm (chalkboard pictures): the
//    document's file picked with a folder tree and file list and previewed.
// Each specification form edits its document when it is activated and
// stores the choice in it when it closes.
// The favourites form is built in favorites_form.cpp, the report and picture
// forms in report_picture_settings_forms.cpp.

#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <memory>
#include <string>
#include <vector>

#include "controls/rich_edit_ole.h"
#include "controls/shell_list.h"
#include "controls/shell_tree.h"
#include "html/qt/frame_set_viewer.h"
#include "html/qt/page_viewer_widget.h"
#include "platform/core/published_properties.h"
#include "platform/core/streams.h"
#include "platform/ui/color_grid.h"
#include "platform/ui/form.h"
#include "platform/ui/menus.h"
#include "platform/ui/spin_edit.h"
#include "platform/ui/standard_controls.h"
#include "shell/document_objects/document_object.h"
#include "skin/graphic_button.h"
#include "skin/property_persistence.h"

namespace qx::documents {

// A colour as stored texts write it: its name ("clWhite") when it has one,
// else "$" and eight hexadecimal digits.
std::string ColorToString(TColor color);
// "name,size,font colour,link colour,background".
std::string FontSpecText(const std::string& name, int size, TColor font, TColor link, TColor background);

inline constexpr const char* kFontSample =
    "<center><h1>Heading</h1></center><ul>Some normal text.<li><a href=NoWhere>HotSpot Item</a>"
    "<li><b>Bold Text</b><li><i>Italicized Text</i><li><code>Code Text</code></ul> <hr>";

class TFontForm : public TForm {
 public:
  TFontForm();

  TListBox* FontListBox = nullptr;
  TColorGrid* FontColorGrid = nullptr;
  TColorGrid* HotSpotColorGrid = nullptr;
  TListBox* BackListBox = nullptr;
  TSpinEdit* FontSizeEdit = nullptr;
  html::TPageViewerWidget* FontViewer = nullptr;
  TButton* OKButton = nullptr;
  TButton* CancelButton = nullptr;
  TButton* ResetButton = nullptr;

  // Selects Name in the font list ("System" when the list lacks it).
  void SetFontName(const std::string& name);
  // The selected name; "System" when nothing is selected.
  std::string GetFontName() const;
  void SetFontSize(int size);
  int GetFontSize() const { return fontSize_; }
  void SetFontColor(TColor color);
  TColor GetFontColor() const { return fontColor_; }
  void SetLinkColor(TColor color);
  TColor GetLinkColor() const { return linkColor_; }
  // Selects the colour's name in the background list, adding it first when missing.
  void SetBackground(TColor color);
  // The selected name as a colour; clBtnFace when nothing valid is selected.
  TColor GetBackground() const;

 protected:
  void DoShow() override;

 private:
  void Preview();
  void Reset();
  std::string shownName_;
  int shownSize_ = 12;
  TColor shownFont_ = clBlack, shownLink_ = clBlue, shownBack_ = clWhite;
  int fontSize_ = 12;
  TColor fontColor_ = clBlack, linkColor_ = clBlue;
};

class TDoc1eForm : public TForm {
 public:
  explicit TDoc1eForm(shell::DocumentObjectX* document);
  ~TDoc1eForm() override;

  shell::DocumentObjectX* Document() const { return document_; }

  TFsShellTree* FsShellTree1 = nullptr;
  TFsShellList* FsShellList1 = nullptr;
  html::TFrameSetViewer* FrameViewer1 = nullptr;
  skin::ToxGraphicButton* FontButton = nullptr;
  skin::ToxGraphicButton* BlackButton = nullptr;
  skin::ToxGraphicButton* WhiteButton = nullptr;
  TEdit* Edit1 = nullptr;  // the page file
  TEdit* Edit2 = nullptr;  // the start page
  TControlOf<QRadioButton>* HomePageButton = nullptr;
  TControlOf<QRadioButton>* StartPageButton = nullptr;
  TCheckBox* IndexIconBox = nullptr;
  TPopupMenu* PopupMenu1 = nullptr;

  // Rebuilds the document's font specification from its five values and
  // shows them in the preview.
  void ComposeFontSpec();
  void FontClick();
  void BlackClick();
  void WhiteClick();

 protected:
  void DoActivate() override;
  void DoClose(TCloseAction& action) override;
  void DoResize() override;

 private:
  void FileChange();
  void ApplyToPreview();
  void Layout();
  // The preview's pages and pictures: where a page or the model file may
  // name them, and the file the user picked in the list.
  void PreviewRequest(const std::string& src, TStream*& stream);
  void PreviewImageRequest(const std::string& src, TStream*& stream);
  shell::DocumentObjectX* document_;
  std::string userChosen_, previewBase_;
  TMemoryStream pageStream_, imageStream_;
};

// The favourites: the list box's addresses are kept by the window's property
// persistence (oxPersist1), in the program's ".oxp" file under the key
// "Doc1FavForm\\oxPersist1". They are restored once the window has been
// created and saved after every change and when the window goes.
class TDoc1FavForm : public TForm {
 public:
  // LegacyFile: the list file earlier versions kept ("favorites.ini" in the
  // configuration folder by default). Its addresses are taken over once, at
  // the first restore that finds it; it is then renamed with ".bak" appended
  // and never read again.
  explicit TDoc1FavForm(std::string legacyFile = {});
  ~TDoc1FavForm() override;

  TListBox* ListBox1 = nullptr;
  TEdit* Edit1 = nullptr;
  TButton* AddButton = nullptr;
  TButton* DeleteButton = nullptr;
  TButton* SelectButton = nullptr;
  TButton* HelpButton = nullptr;
  ToxPersist* oxPersist1 = nullptr;

  // The address chosen when the form closed; empty when none was selected.
  const std::string& Chosen() const { return chosen_; }
  const std::string& LegacyFileName() const { return legacyFile_; }
  // True once the stored list has been read into the list box.
  bool Restored() const { return restored_; }
  // Runs the restore at once when the queued one has not run yet (the
  // window is shown, or its list changed, before the queue got to it).
  void EnsureRestored();

 protected:
  void DoActivate() override;
  void DoShow() override;
  void DoClose(TCloseAction& action) override;
  void DoHide() override;
  void DoResize() override;

 private:
  void Layout();
  void TakeChoice();
  void AfterRestore();
  void TakeOverLegacyList();
  bool Save();
  std::string legacyFile_;
  std::string chosen_;
  bool restored_ = false;
  // The component tree the persistence walks: the form and its list box,
  // whose Items mirror ListBox1's lines.
  std::unique_ptr<TCustomForm> components_;
  TPersistentStrings* items_ = nullptr;
  bool restoring_ = false;
};

inline constexpr const char* kFavoritesHelp =
    "Click on a URL and SELECT it or DELETE it from the list.\n \nType a URL into the edit box and ADD it to the list.";

// What the report and picture forms share: the document, the file's path in
// Edit1, the filter box and the tree over the list.
class TDocFileSpecForm : public TForm {
 public:
  shell::DocumentObjectX* Document() const { return document_; }

  TEdit* Edit1 = nullptr;
  TComboBox* ComboBox1 = nullptr;
  TFsShellTree* FsShellTree1 = nullptr;
  TFsShellList* FsShellList1 = nullptr;
  TPopupMenu* PopupMenu1 = nullptr;

 protected:
  TDocFileSpecForm(shell::DocumentObjectX* document, const std::vector<std::string>& filters);
  ~TDocFileSpecForm() override;
  void DoActivate() override;
  void DoClose(TCloseAction& action) override;
  // The selected item's path, or "" when none is selected.
  std::string SelectedPath() const;
  virtual void Activated() = 0;
  virtual void FileChange() = 0;
  void DoResize() override;
  // The preview's place, right of the tree and list.
  QRect PreviewRect() const;
  virtual QWidget* Preview() const { return nullptr; }
  void Layout();

  shell::DocumentObjectX* document_;
};

// A report document's form: the file previewed as rich text (plain text
// when it is not RTF).
class TDoc4EForm : public TDocFileSpecForm {
 public:
  explicit TDoc4EForm(shell::DocumentObjectX* document);
  TRichEditOle* RichEditOle1 = nullptr;

 protected:
  void Activated() override;
  void FileChange() override;
  void DoClose(TCloseAction& action) override;
  QWidget* Preview() const override { return RichEditOle1; }

 private:
  void LoadPreview(const std::string& path);
};

// A chalkboard document's form: the picture previewed in a scroll box.
class TDoc5EForm : public TDocFileSpecForm {
 public:
  explicit TDoc5EForm(shell::DocumentObjectX* document);
  QScrollArea* ScrollBox1 = nullptr;
  QLabel* Image1 = nullptr;
  bool PictureEmpty() const;

 protected:
  void Activated() override;
  void FileChange() override;
  QWidget* Preview() const override { return ScrollBox1; }
};

// The specify operation of the documents: the form of the document's kind
// (made on first use, kept with the document) shown modally.
class TDocumentForms {
 public:
  ~TDocumentForms();
  void Specify(shell::DocumentObjectX& document);
  TDoc1eForm* E1Form() const { return e1_; }
  TDoc4EForm* E4Form() const { return e4_; }
  TDoc5EForm* E5Form() const { return e5_; }

 private:
  TDoc1eForm* e1_ = nullptr;
  TDoc4EForm* e4_ = nullptr;
  TDoc5EForm* e5_ = nullptr;
};

}  // namespace qx::documents
