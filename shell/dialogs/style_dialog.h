#pragma once
// The Setup menu's two look-and-size dialogs.
//
// "Style" sets how graphs and the document browser look: the graphs' line
// width and background and the browser's background. Nothing redraws at
// once; the views and documents read the values when they next paint.
//
// "Default Size" sets the main window's size and place on the screen, the
// backdrop setting and where the tool box sits, and applies them: the radio
// groups change the [Setup] values at once, "OK" moves the windows. Its
// values are saved with the other settings when the program ends.

#include <cstdint>

#include "platform/ui/form.h"
#include "platform/ui/standard_controls.h"

namespace qx::skin {
class ToxButton;
}

namespace qx::shell {

// The screen the dialogs lay out against (tests pin it; 0 x 0: the real one).
void SetDialogScreenSize(int width, int height);
int DialogScreenWidth();
int DialogScreenHeight();

class TStyleForm : public qx::TForm {
 public:
  TStyleForm();

  qx::TPanel* Panel1 = nullptr;             // the centred panel
  qx::TRadioGroup* RadioGroup1 = nullptr;   // "Line Width"
  qx::TRadioGroup* RadioGroup2 = nullptr;   // "Graphics Background"
  qx::TRadioGroup* RadioGroup3 = nullptr;   // "Browser Background"
  qx::skin::ToxButton* oxButton1 = nullptr; // "OK"

  void FormCreate();
  void FormActivate();
  void RadioGroup1Click();
  void RadioGroup2Click();
  void RadioGroup3Click();
  void oxButton1Click();
  void Help1Click();

  void DoActivate() override;
  // The panel stays centred as the window follows the screen's size.
  void DoResize() override;
};

class TSize2Form : public qx::TForm {
 public:
  TSize2Form();

  qx::TRadioGroup* RadioGroup1 = nullptr;  // "Basic Size"
  qx::TRadioGroup* RadioGroup2 = nullptr;  // "Background"
  qx::TRadioGroup* RadioGroup3 = nullptr;  // "ToolBar"
  qx::TPanel* GroupBox1 = nullptr;         // "Alignment"
  qx::TRadioGroup* RadioGroup4 = nullptr;  // "Horizontal"
  qx::TRadioGroup* RadioGroup6 = nullptr;  // "Vertical"
  qx::skin::ToxButton* oxButton1 = nullptr;  // "Project Restart"
  qx::skin::ToxButton* oxButton2 = nullptr;  // "OK"
  qx::skin::ToxButton* oxButton3 = nullptr;  // "Restore Default"
  qx::skin::ToxButton* oxButton4 = nullptr;  // "Cancel"

  void FormActivate();
  void RadioGroup1Click();
  void RadioGroup2Click();
  void RadioGroup3Click();
  void RadioGroup4Click();
  void RadioGroup6Click();
  void oxButton1Click();
  void oxButton2Click();
  void oxButton3Click();
  void oxButton4Click();
  void Help1Click();

  void DoActivate() override;
  void DoShow() override;
  void DoHide() override;

 private:
  // The tool box's place when the dialog opened: a dialog left without
  // "OK" puts it back there.
  int toolBarAtShow_ = 0;
  int dockModeAtShow_ = -1;
};

// The application's dialogs, made on first use, and their modal runs.
TStyleForm& StyleForm();
TSize2Form& Size2Form();
void ShowStyleDialog();
void ShowSizeDialog();

}  // namespace qx::shell
