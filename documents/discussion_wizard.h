#pragma once
// The discussion-group wizard: it guides one contribution to a topic of a
// discussion group on the board (add to the topic or create a new one, a
// title, whether a graphic and a text come with it, submit). Five windows,
// each made on first use: the wizard `TDisc1Form` ("Discussion Group"), the
// text form `TDisc2Form` ("Discussion Group Text"), the graphic form
// `TDisc3Form` ("Discussion Group Graphic"), the results log `TDisc4Form`
// and the help window `TDisc5Form` ("Discussion Group Help").
//
// Posts go through the synchronous HTTP client (the animation keeps running
// meanwhile); a submission asked for while another one waits is refused.

#include <QPointer>
#include <QTabWidget>
#include <array>
#include <memory>
#include <string>

#include "html/qt/frame_set_viewer.h"
#include "net/http_client.h"
#include "platform/core/streams.h"
#include "platform/ui/form.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/timer.h"
#include "skin/dock_bar.h"
#include "skin/form_decorator.h"

namespace qx::documents {

// A discussion form with a decorated caption whose roll-up button (and the
// wizard) folds the window to its caption bar and back.
class TRollUpForm : public TForm {
 public:
  bool RollUp() const;
  void SetRollUp(bool on);
  skin::ToxForm* oxForm1 = nullptr;

 protected:
  // The decorator, read with the caption buttons; DefaultLook keeps the
  // options and the gradient start colours at their defaults.
  void Decorate(const std::string& caption, skin::TCaptionButtons buttons, bool defaultLook);
};

class TDisc1Form : public TRollUpForm {
 public:
  TDisc1Form();

  // State.
  QPointer<QWidget> WebWindow;  // shown again when the wizard finishes
  std::string BoardAddress, GroupAddress;
  std::string GraphicName;
  int TopicNumber = 0;
  int NewTopic = 0;
  int TextState = 0;     // 0 nothing typed, 1 typed, 2 submitted
  int GraphicState = 0;  // 0 none, 1 loaded, 2 submitted
  int SendResult = 0;    // 1 while a submission runs, 0 after a failed post

  QTabWidget* PageControl1 = nullptr;
  QWidget *TypePage, *TitlePage, *GraphicPage, *TextPage, *SubmitPage, *DonePage;
  // "Type".
  TPanel *Panel1, *Panel2, *Panel3, *Panel4;
  TButton* AddToTopicButton = nullptr;
  TButton* NewTopicButton = nullptr;
  TButton* TypeHelpButton = nullptr;
  // "Title".
  TEdit* Edit1 = nullptr;
  TButton* TitleOKButton = nullptr;
  TButton* TitleHelpButton = nullptr;
  // "Graphic" and "Text": a Yes/No pair and an "Is this it?" panel each.
  QWidget* GraphicYesNo = nullptr;
  TButton *GraphicYesButton, *GraphicNoButton;
  QWidget* GraphicIsItPanel = nullptr;
  TButton *GraphicIsItYesButton, *GraphicIsItNoButton;
  QWidget* TextYesNo = nullptr;
  TButton *TextYesButton, *TextNoButton;
  QWidget* TextIsItPanel = nullptr;
  TButton *TextIsItYesButton, *TextIsItNoButton;
  // "Submit".
  TLabel* SummaryLabel = nullptr;
  TButton* SubmitButton = nullptr;
  TButton* DGButton = nullptr;
  TButton* GNButton = nullptr;
  TButton* ResultsButton = nullptr;
  // "Done".
  TLabel* StatusLabel = nullptr;
  TLabel* LetterStream = nullptr;
  TPanel* LampPanel = nullptr;
  std::array<TPanel*, 6> Lamps{};
  std::array<TColor, 6> LampColors{};
  TButton* DoneOKButton = nullptr;
  TTimer* AnimationTimer = nullptr;

  void Reset();
  std::string Summary() const;
  void Submit();
  void Finish();
  void AnimationTick();
  bool Submitting() const { return submitting_; }

  void DoShow() override;

 protected:
  void DoClose(TCloseAction& action) override;

 private:
  void PageChanged();
  void TitleOK();
  void StartAnimation();
  void StopAnimation();
  int cycle_ = 0;
  bool submitting_ = false;
  friend class TDisc2Form;
  friend class TDisc3Form;
};

class TDisc2Form : public TRollUpForm {
 public:
  TDisc2Form();
  ~TDisc2Form() override;
  TMemo* Memo1 = nullptr;  // the text; every change makes the text state 1
  TMemo* Memo2 = nullptr;  // the green reply memo
  TButton *CutButton, *CopyButton, *PasteButton, *OpenButton, *SaveButton, *PrintButton;
  TButton* CLRButton = nullptr;
  TButton* SubmitButton = nullptr;
  TButton* InsertGraphicButton = nullptr;
  TButton* TopicButton = nullptr;
  ToxDockBar* oxDockBar1 = nullptr;  // the buttons, docked at the bottom

  THttpClient& HttpClient() { return *http_; }
  void InsertGraphic();
  void Clear();
  void SetNewTopic();
  // The text submission.
  void SubmitText();

 private:
  std::unique_ptr<THttpClient> http_;
  std::unique_ptr<TMemoryStream> received_;
  bool replied_ = false;
};

class TDisc3Form : public TRollUpForm {
 public:
  TDisc3Form();
  ~TDisc3Form() override;
  TLabel* StatusLabel = nullptr;
  TMemo* Memo1 = nullptr;  // the green reply memo
  TButton* PasteGraphicButton = nullptr;
  TButton* LoadButton = nullptr;
  TButton* ClearButton = nullptr;
  TButton* SubmitButton = nullptr;
  ToxDockBar* oxDockBar2 = nullptr;  // the buttons, docked at the bottom

  THttpClient& HttpClient() { return *http_; }
  // The graphic submission.
  void SubmitGraphic();

 private:
  std::unique_ptr<THttpClient> http_;
  std::unique_ptr<TMemoryStream> received_;
  bool replied_ = false;
};

class TDisc4Form : public TForm {
 public:
  TDisc4Form();
  TMemo* Memo1 = nullptr;
  ToxDockBar* oxDockBar1 = nullptr;  // inert buttons, docked at the bottom
};

class TDisc5Form : public TForm {
 public:
  TDisc5Form();
  html::TFrameSetViewer* FrameViewer1 = nullptr;
  void DoShow() override;

 private:
  std::unique_ptr<TMemoryStream> page_, image_;
};

// The windows, made on first use; the application owns them.
TDisc1Form* Disc1Form();
bool Disc1FormExists();
TDisc2Form* Disc2Form();
bool Disc2FormExists();
TDisc3Form* Disc3Form();
bool Disc3FormExists();
TDisc4Form* Disc4Form();
bool Disc4FormExists();
TDisc5Form* Disc5Form();
bool Disc5FormExists();

// Test > "Discussion Group" and "Disc1": the wizard, made when missing, shown.
void ShowDiscussionWizard();
// A page's "ADD:" link (the link as clicked, less "ADD:"): group title,
// topic, topic number and group code separated by "::"; Window is shown
// again when the wizard finishes.
void OpenDiscussionWizardFromLink(const std::string& rest, QWidget* window);
// Test > "Discuss1": when the wizard exists, the communications centre
// gets its board, group and topic and shows its board pages, modally.
void ShowCentreFromWizard();

// A failed post: the board could not be reached (404 without an answer), or
// the board's server said the page is not there.
inline constexpr const char* kFailed404Message = "404:  Unable to resolve IP address.\nAre you connnected to the Internet?";
inline constexpr const char* kNotFoundMessage = "404:  Not found";

}  // namespace qx::documents
