#pragma once
// The setup dialog of the property persistence: the items marked for it,
// drawn with their pictures, each with an editor by the kind of its
// property (a text, a choice, a set, a colour with the colour dialog, a
// font with the font dialog, a picture with the open dialog, lines), working
// on a scratch value store; "&Apply" and "&OK" write the values back into
// the components.

#include <QImage>
#include <string>
#include <vector>

#include "platform/ui/form.h"
#include "platform/ui/standard_controls.h"
#include "skin/persistence_value_store.h"
#include "skin/property_persistence.h"

namespace qx {

class ToxPersistEdit : public TForm {
 public:
  explicit ToxPersistEdit(ToxPersist& persist);

  TLabel* LabelProperties = nullptr;
  TListBox* lbValues = nullptr;  // owner-drawn, items 18 pixels high
  TLabel* LabelSettings = nullptr;
  TPanel* Panel1 = nullptr;
  TLabel* lblDescription = nullptr;
  TLabel* Label1 = nullptr;
  TEdit* Edit1 = nullptr;
  TComboBox* ComboBox1 = nullptr;
  TListBox* ListBox1 = nullptr;
  TPanel* FontPanel = nullptr;
  TLabel* FontSample = nullptr;  // "AaBbYyZz" in the stored font
  TButton* FontButton = nullptr;
  TPanel* GraphicPanel = nullptr;
  TLabel* Image1 = nullptr;  // the stored picture
  TButton* GraphicButton = nullptr;
  TButton* ClearButton = nullptr;
  TEdit* StatusValue = nullptr;
  TMemo* Memo1 = nullptr;
  TButton* OKButton = nullptr;
  TButton* CancelButton = nullptr;
  TButton* ApplyButton = nullptr;

  const ToxRegFile& Scratch() const { return scratch_; }
  // The listed item lines (field 7 "1"), in list order.
  const std::vector<std::string>& Lines() const { return lines_; }
  void SelectLine(int index);
  void ApplyValues();

  // The 16 x 16 picture "PROP_" + Number that a line whose field 2 is that
  // number shows before its name: 101 lines, 102 a font, 103 a picture,
  // 104 a colour, 105 a text, 106 a number, 107 a place and size, 108 a
  // set, 109 a choice, 110 a component. Its ground is see-through; a number
  // without a picture gives none.
  static QImage PropertyPicture(int number);
  // The picture file's bytes as an image (a null one when they are none).
  static QImage PictureOfData(const std::string& bytes);

 private:
  void ResetEditors();
  void Changed(const std::string& text);
  void BlobChanged(const TPersistent& copy);
  void ShowEditor(QWidget* editor);
  void DrawValue(TCanvas& canvas, int index, const TRect& rect);
  // The stored value of the selected line read into a fresh object of its
  // kind (the scratch store holds it as a blob).
  void ReadStored(TPersistent& object) const;
  void ChooseFontClick();
  void ChooseGraphicClick();
  void ClearGraphicClick();
  void ChooseColourClick();
  void ShowFont(const TPersistentFont& font);
  void ShowPicture(const std::string& bytes);

  ToxPersist& persist_;
  ToxRegFile scratch_;
  std::vector<std::string> lines_;
  ToxPersist::TResolvedItem item_;
  std::string itemClass_;  // the class of the selected line's object
  bool colour_ = false;    // the selected line holds a colour
  bool loading_ = false;
};

// Shows the dialog modally; true when it ends with OK.
bool ShowPersistSetupDialog(ToxPersist& persist);

}  // namespace qx
