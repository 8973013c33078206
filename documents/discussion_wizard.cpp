/*
 * Runs the discussion group wizard, which leads a title, graphic and text through a row of pages
 * and posts them to the board. The main window's TextState, GraphicState and SendResult are shared
 * with the text and graphic forms, which do the posting. Both states run 0 for nothing, 1 for
 * waiting and 2 for accepted. Text goes first, since its reply can name the graphic, and the
 * graphic form refuses while text is waiting. Replies go to the posting form's memo and a common
 * results log. Forms are made on first use, so code that must not create one asks its Exists
 * function first.
 */
#include "documents/discussion_wizard.h"

#include <QHBoxLayout>
#include <QRandomGenerator>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "documents/board_protocol.h"
#include "documents/communications_centre.h"
#include "documents/document_fetcher.h"
#include "documents/http_web_source.h"
#include "documents/tool_buttons.h"
#include "engine/directories.h"
#include "engine/forms/forms_environment.h"
#include "platform/core/number_text.h"
#include "platform/core/text.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/panel_alignment.h"
#include "shell/toolbox/toolbox_window.h"

namespace qx::documents {

namespace eng = qx::engine;

namespace {

// Get() makes the window on first use, while Exists() asks without making it. The accessors at the
// end of the file wrap these.
TGlobalForm<TDisc1Form> g_disc1;
TGlobalForm<TDisc2Form> g_disc2;
TGlobalForm<TDisc3Form> g_disc3;
TGlobalForm<TDisc4Form> g_disc4;
TGlobalForm<TDisc5Form> g_disc5;

constexpr TColor kGreen = 0x00FF00;
// One entry enters the lamp row per tick. At 200 ms a tick the six take 1.2 seconds, and the final
// black one leaves a dark gap between rounds.
constexpr std::array<TColor, 6> kLampCycle = {0xFFFFFF, 0xFF0000, 0x00FFFF, 0x00FF00, 0xFF00FF, 0x000000};

// A bar along the bottom of Parent; the rest of Parent goes to the body
// returned, which the form lays out as it likes.
ToxDockBar* BottomBar(QWidget* parent, const char* name, QWidget*& body) {
  auto* bar = new ToxDockBar(parent);
  bar->setObjectName(name);
  bar->SetCaption(name);
  bar->SetDockHeight(32);
  bar->SetDock(dkBottom);
  body = new QWidget(parent);
  SetWidgetAlign(body, alClient);
  return bar;
}

// A Yes/No pair on a panel of its own.
QWidget* YesNoPair(QWidget* page, QBoxLayout* column, TButton*& yes, TButton*& no, const std::string& label = {}) {
  // The pair sits on its own panel so that the whole question can be hidden or shown at once. The
  // buttons get no action here; the caller sets OnClick afterwards.
  auto* panel = new QWidget(page);
  auto* row = new QHBoxLayout(panel);
  if (!label.empty()) row->addWidget(new TLabel(panel, label));
  yes = AddButton(panel, row, "Yes", nullptr);
  no = AddButton(panel, row, "No", nullptr);
  row->addStretch(1);
  column->addWidget(panel);
  return panel;
}

void ShowHelpForm() {
  TDisc5Form* help = Disc5Form();
  help->Show();
  help->BringToFront();
}

// Goes through Disc4Form(), so logging a line makes the results window if there is none yet,
// without showing it. Lines are appended after those of earlier submissions.
void ResultsLog(const std::string& line) { Disc4Form()->Memo1->Add(line); }

// The log block before a submission.
void LogSending(const std::string& kind) {
  // Reads the wizard's fields as they stand before the post, so the graphic name logged is the one
  // left by an earlier reply, not one this request may bring.
  TDisc1Form* w = Disc1Form();
  for (const std::string& line :
       {std::string(), std::string(33, '*'), "Sending " + kind, std::string(), "     " + w->GroupAddress, std::string(),
        "     " + IntToStr(w->TopicNumber), "     " + w->GraphicName, std::string(), std::string(),
        std::string("Response:"), std::string()})
    ResultsLog(line);
}

// The reply rules of both forms: the reply memo shows, with the lines that
// began with ">>"; a "graf: " line names the graphic; every line goes to the
// results log. True when the reply held data.
bool RouteReply(const std::string& bytes, TMemo& replyMemo) {
  // An empty reply leaves the memo as it was, hidden or not, and counts as no reply, so the caller
  // does not mark the contribution as accepted.
  if (bytes.empty()) return false;
  const TBoardReply reply = ParseBoardReply(bytes);
  replyMemo.show();
  replyMemo.raise();
  for (const std::string& m : reply.Messages) replyMemo.Add(m);
  // The name is kept in the wizard because the graphic form needs it later for its own query. A
  // reply without such a line leaves the earlier name in place.
  if (reply.HasGraphicName) Disc1Form()->GraphicName = reply.GraphicName;
  for (const std::string& line : reply.Lines) ResultsLog(line);
  if (!reply.CutNote.empty()) {
    replyMemo.Add(reply.CutNote);
    ResultsLog(reply.CutNote);
  }
  return true;
}

// The client of a wizard form, logging its events into the results log;
// Replied tells whether the last request's reply held data.
std::unique_ptr<THttpClient> MakeClient(std::unique_ptr<TMemoryStream>& received, TMemo& replyMemo, bool& replied,
                                        bool graphic) {
  // The reply handler made below keeps references to the memo and the flag, so both must outlive
  // its use. That is why the forms pass their own members and unwire the client in their
  // destructors.
  auto h = std::make_unique<THttpClient>();
  h->Name = "HttpClient1";
  h->ContentTypePost = "application/x-www-form-urlencoded";
  h->ProxyPort = "80";
  h->SetRequestVer("1.0");
  ApplyNetworkSettings(*h);
  if (graphic) {
    h->Agent = "Mozilla/3.0 (compatible)";
    h->Accept = "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*";
  }
  WireBoardClient(*h, received, ResultsLog, [&replyMemo, &replied](const std::string& bytes) {
    // RouteReply stands on the left so that it runs even when the flag is already true; the other
    // way round, the short circuit would drop the data. Keeping the old value also means a later
    // empty delivery cannot undo an earlier one that held data.
    replied = RouteReply(bytes, replyMemo) || replied;
  });
  return h;
}

// Posts Query with Body to the wizard's board. A failed post ends the
// submission with a message. True when the post succeeded and a reply
// arrived.
bool PostToBoard(THttpClient& h, bool& replied, const std::string& query, const std::string& body) {
  TDisc1Form* w = Disc1Form();
  // Cleared before the post, because the reply handler sets it while the request runs. A value
  // left from the previous request would otherwise pass for an answer to this one.
  replied = false;
  if (!PostBoardRequest(h, w->BoardAddress, query, body, "POST Failed !", ResultsLog)) {
    // Tells Submit to stop here. A post that succeeds without a reply returns false too but leaves
    // SendResult alone, so the two cases can be told apart.
    w->SendResult = 0;
    // A status of 500 with the reason "Internal Server Error" shows as "500:  Internal Server
    // Error". A 404 gets one of two fixed texts, depending on whether any response header lines
    // came back.
    ShowMessage(h.StatusCode() != 404             ? IntToStr(h.StatusCode()) + ":  " + h.ReasonPhrase()
                : h.ResponseHeaderLines().empty() ? std::string(kFailed404Message)
                                                  : std::string(kNotFoundMessage));
    return false;
  }
  return replied;
}

void PlaceBelowWizard(TForm& form, int gap) {
  TDisc1Form* w = Disc1Form();
  // Takes the wizard's left edge and width, and fills the screen from below the wizard to the
  // bottom, but at least 400 wide and 200 high. With the wizard at top 0 and height 300, a gap of
  // 27 and a screen height of 768, the form starts at 327 and is 441 high.
  const int top = w->Top() + w->Height() + gap;
  form.SetBounds(w->Left(), top, std::max(w->Width(), 400), std::max(eng::ScreenH() - top, 200));
}

}  // namespace

// Before Decorate has made oxForm1, a form reads as not rolled up and SetRollUp does nothing.
bool TRollUpForm::RollUp() const { return oxForm1 != nullptr && oxForm1->RollUp(); }

void TRollUpForm::SetRollUp(bool on) {
  if (oxForm1 != nullptr) oxForm1->SetRollUp(on);
}

void TRollUpForm::Decorate(const std::string& caption, skin::TCaptionButtons buttons, bool defaultLook) {
  oxForm1 = new skin::ToxForm(this);
  skin::ApplyFormDecoratorSettings(*oxForm1, caption, buttons, {}, defaultLook);
  // Comes last, after the caption, buttons and look have been applied to the decorator.
  oxForm1->Loaded();
}

// ---- the wizard ----

TDisc1Form::TDisc1Form() {
  SetCaption("Discussion Group");
  Decorate("Discussion Group", skin::CaptionButtonBit(skin::oxbRollUp) | skin::CaptionButtonBit(skin::oxbCustom),
           false);
  auto* column = new QVBoxLayout(Client());
  PageControl1 = new QTabWidget(Client());
  column->addWidget(PageControl1);

  TypePage = new QWidget;
  {
    auto* c = new QVBoxLayout(TypePage);
    Panel1 = new TPanel(TypePage, "Name");
    Panel2 = new TPanel(TypePage, "Topic");
    Panel3 = new TPanel(TypePage, "Author Name");
    Panel4 = new TPanel(TypePage, "Reference Number");
    for (TPanel* p : {Panel1, Panel2, Panel3, Panel4}) {
      p->setMinimumHeight(24);
      c->addWidget(p);
    }
    auto* row = new QHBoxLayout;
    c->addLayout(row);
    AddToTopicButton = AddButton(TypePage, row, "Add to the Topic:", [this] {
      Reset();
      PageControl1->setCurrentWidget(TitlePage);
    });
    NewTopicButton = AddButton(TypePage, row, "Create a New Topic", [this] {
      // Reset has to come first: it sets NewTopic to 0, and the click on the text form's "Topic"
      // button then sets it to 1. In the other order the choice would be lost.
      Reset();
      Disc2Form()->TopicButton->Click();
      PageControl1->setCurrentWidget(TitlePage);
    });
    TypeHelpButton = AddButton(TypePage, row, "HELP", [] { ShowHelpForm(); });
    c->addStretch(1);
  }
  PageControl1->addTab(TypePage, "Type");

  TitlePage = new QWidget;
  {
    auto* c = new QVBoxLayout(TitlePage);
    c->addWidget(new TLabel(TitlePage, "Please enter the title for your contribution:"));
    Edit1 = new TEdit(TitlePage);
    c->addWidget(Edit1);
    auto* row = new QHBoxLayout;
    c->addLayout(row);
    TitleOKButton = AddButton(TitlePage, row, "OK", [this] { TitleOK(); });
    TitleHelpButton = AddButton(TitlePage, row, "HELP", [] { ShowHelpForm(); });
    c->addStretch(1);
  }
  PageControl1->addTab(TitlePage, "Title");

  GraphicPage = new QWidget;
  {
    auto* c = new QVBoxLayout(GraphicPage);
    GraphicYesNo = YesNoPair(GraphicPage, c, GraphicYesButton, GraphicNoButton, "Graphic");
    GraphicIsItPanel = YesNoPair(GraphicPage, c, GraphicIsItYesButton, GraphicIsItNoButton, "Is this it?");
    c->addStretch(1);
    GraphicYesButton->OnClick = [this] {
      GraphicIsItPanel->show();
      GraphicYesNo->hide();
      GraphicIsItYesButton->setFocus();
      // The marker goes into the text now because SubmitText asks for confirmation when a graphic
      // is loaded and the text has no "#GRAPHIC#" in it.
      Disc2Form()->InsertGraphic();
      TDisc3Form* g = Disc3Form();
      g->Show();
      g->SetRollUp(false);
      // This memo shows the board's replies, so one left from an earlier submission is put away
      // before the user looks at the graphic.
      g->Memo1->hide();
      g->PasteGraphicButton->Click();
    };
    GraphicNoButton->OnClick = [this] { PageControl1->setCurrentWidget(TextPage); };
    GraphicIsItYesButton->OnClick = [this] {
      Disc3Form()->SetRollUp(true);
      PageControl1->setCurrentWidget(TextPage);
    };
    GraphicIsItNoButton->OnClick = [] { ShowHelpForm(); };
  }
  PageControl1->addTab(GraphicPage, "Graphic");

  TextPage = new QWidget;
  {
    auto* c = new QVBoxLayout(TextPage);
    TextYesNo = YesNoPair(TextPage, c, TextYesButton, TextNoButton, "Text");
    TextIsItPanel = YesNoPair(TextPage, c, TextIsItYesButton, TextIsItNoButton, "Is this it?");
    c->addStretch(1);
    // Shared by "No" and by the second "Yes". The handlers hold copies of it, since this local is
    // gone once the constructor returns. It also brings back the Submit button, which Reset hides
    // until the text question has been answered.
    auto toSubmit = [this] {
      SubmitButton->show();
      SummaryLabel->SetCaption(Summary());
      PageControl1->setCurrentWidget(SubmitPage);
    };
    TextYesButton->OnClick = [this] {
      TextIsItPanel->show();
      TextYesNo->hide();
      TextIsItYesButton->setFocus();
      TDisc2Form* t = Disc2Form();
      t->Show();
      t->SetRollUp(false);
    };
    TextNoButton->OnClick = toSubmit;
    TextIsItYesButton->OnClick = [toSubmit] {
      Disc2Form()->SetRollUp(true);
      toSubmit();
    };
    TextIsItNoButton->OnClick = [] { ShowHelpForm(); };
  }
  PageControl1->addTab(TextPage, "Text");

  SubmitPage = new QWidget;
  {
    auto* c = new QVBoxLayout(SubmitPage);
    SummaryLabel = new TLabel(SubmitPage);
    c->addWidget(SummaryLabel);
    auto* row = new QHBoxLayout;
    c->addLayout(row);
    SubmitButton = AddButton(SubmitPage, row, "Submit", [this] { Submit(); });
    DGButton = AddButton(SubmitPage, row, "DG", [this] { ShowMessage(GroupAddress); });
    GNButton = AddButton(SubmitPage, row, "GN", [this] { ShowMessage(GraphicName); });
    ResultsButton = AddButton(SubmitPage, row, "Results", [] {
      if (Disc4FormExists()) Disc4Form()->Show();
    });
    c->addStretch(1);
  }
  PageControl1->addTab(SubmitPage, "Submit");

  DonePage = new QWidget;
  {
    auto* c = new QVBoxLayout(DonePage);
    StatusLabel = new TLabel(DonePage);
    c->addWidget(StatusLabel);
    LetterStream = new TLabel(DonePage);
    c->addWidget(LetterStream);
    LampPanel = new TPanel(DonePage);
    LampPanel->SetColor(0x000000);
    auto* lamps = new QHBoxLayout(LampPanel);
    for (size_t i = 0; i < Lamps.size(); ++i) {
      Lamps[i] = new TPanel(LampPanel);
      Lamps[i]->setFixedSize(12, 12);
      Lamps[i]->SetColor(0x000000);
      lamps->addWidget(Lamps[i]);
    }
    c->addWidget(LampPanel);
    auto* row = new QHBoxLayout;
    c->addLayout(row);
    DoneOKButton = AddButton(DonePage, row, "OK", [this] { Finish(); });
    c->addStretch(1);
  }
  PageControl1->addTab(DonePage, "Done");

  // Connected after the tabs are in, because QTabWidget already emits currentChanged when the
  // first page is added.
  QObject::connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageChanged(); });

  AnimationTimer = new TTimer(this, "Timer1");
  AnimationTimer->SetInterval(200);
  AnimationTimer->SetEnabled(false);
  AnimationTimer->OnTimer = [this] { AnimationTick(); };

  Panel3->SetCaption(UserName);
  Panel4->SetCaption(IntToStr(UserReference));
  // Needs the widgets of all the pages to exist, as it sets or hides several of them without
  // checking for null.
  Reset();
  PageControl1->setCurrentWidget(TypePage);
  const TPoint origin = TMainForm::Current() ? TMainForm::Current()->ClientOrigin() : TPoint{0, 0};
  SetBounds(origin.X, origin.Y, 520, 300);
}

void TDisc1Form::Reset() {
  // TextState 0 means no edit since the reset, whatever the memo still holds. The topic number,
  // addresses and graphic name are not touched, so a link's values survive a call made after they
  // are set.
  NewTopic = TextState = GraphicState = SendResult = 0;
  Edit1->SetText("");
  GraphicIsItPanel->hide();
  TextIsItPanel->hide();
  LampPanel->hide();
  LetterStream->hide();
  StatusLabel->SetCaption("");
  SubmitButton->hide();
}

std::string TDisc1Form::Summary() const {
  // Asks whether the text form exists so that counting does not create it. A title "Hello" with no
  // text gives "5 character title.", then "0 characters of text.", then the graphic line.
  const std::string text = Disc2FormExists() ? Disc2Form()->Memo1->Text() : std::string();
  return IntToStr(static_cast<std::int64_t>(Edit1->Text().size())) + " character title.\n" +
         IntToStr(static_cast<std::int64_t>(text.size())) + " characters of text.\nNo graphic loaded.";
}

void TDisc1Form::TitleOK() {
  // Brings both questions back in their first form, since answering "Yes" earlier hid them and
  // showed "Is this it?" instead. A new topic skips the graphic page and goes straight to the
  // text.
  GraphicYesNo->show();
  TextYesNo->show();
  GraphicIsItPanel->hide();
  TextIsItPanel->hide();
  PageControl1->setCurrentWidget(NewTopic != 0 ? TextPage : GraphicPage);
}

void TDisc1Form::PageChanged() {
  QWidget* page = PageControl1->currentWidget();
  if (page == SubmitPage) {
    // Counted again on arrival, because the user can also reach this page by clicking its tab
    // after changing the title or the text.
    SummaryLabel->SetCaption(Summary());
  } else if (page == TextPage || page == GraphicPage) {
    TRollUpForm* form = page == TextPage ? static_cast<TRollUpForm*>(Disc2Form()) : Disc3Form();
    form->Show();
    form->BringToFront();
    form->SetRollUp(false);
  }
}

void TDisc1Form::StartAnimation() { AnimationTimer->SetEnabled(true); }
void TDisc1Form::StopAnimation() { AnimationTimer->SetEnabled(false); }

void TDisc1Form::AnimationTick() {
  // Runs from the last lamp down so that each colour is read before it is overwritten; going
  // upwards would copy the first colour into the whole row. Index 0 is then free for the next
  // colour of the cycle.
  for (size_t i = Lamps.size() - 1; i > 0; --i) LampColors[i] = LampColors[i - 1];
  LampColors[0] = kLampCycle[static_cast<size_t>(cycle_)];
  cycle_ = (cycle_ + 1) % static_cast<int>(kLampCycle.size());
  for (size_t i = 0; i < Lamps.size(); ++i) Lamps[i]->SetColor(LampColors[i]);
  const char letter = static_cast<char>('a' + QRandomGenerator::global()->bounded(26));
  // Puts the new letter and three blanks in front and keeps 28 old characters, so the line stops
  // growing at 32 characters, which is eight letters. From "b   a   " and a new "c" comes "c   b
  // a   ".
  LetterStream->SetCaption(std::string(1, letter) + "   " + LetterStream->Caption().substr(0, 28));
}

void TDisc1Form::Submit() {
  // The HTTP client keeps the message loop running while it waits, so the button can be clicked
  // again in the middle of a submission. The flag turns that second call away.
  if (submitting_) {
    ShowMessage(kRequestWaitingMessage);
    return;
  }
  submitting_ = true;
  // Clears the flag on every way out, including the early return after a failed text and an
  // exception. Without it, one failure would block all later submissions.
  struct Running {
    bool& flag;
    ~Running() { flag = false; }
  } running{submitting_};
  Disc4Form();
  PageControl1->setCurrentWidget(DonePage);
  StartAnimation();
  LetterStream->SetCaption("");
  LetterStream->show();
  StatusLabel->SetCaption("sending text characters");
  // Set to 1 beforehand and changed to 0 by PostToBoard on a failed post. SubmitText may also
  // return without posting, for instance when there is no text, and the value then stays 1 so that
  // a graphic alone can still go out.
  SendResult = 1;
  Disc2Form()->SubmitText();
  StatusLabel->SetCaption("");
  LetterStream->hide();
  StopAnimation();
  // A failed text post ends the submission, and the graphic is not attempted.
  if (SendResult != 1) return;
  if (TextState == 2) {
    StatusLabel->SetCaption(GraphicState == 1 ? "Text apparently sent.  Send the graphic." : "Text sent.");
    // Selected again because the user may have changed the page while the message loop ran during
    // the post.
    PageControl1->setCurrentWidget(DonePage);
  }
  if (GraphicState == 1) {
    StartAnimation();
    LampPanel->show();
    StatusLabel->SetCaption("sending graphic pixels");
    Disc3Form()->SubmitGraphic();
    LampPanel->hide();
    StopAnimation();
    if (GraphicState == 2) StatusLabel->SetCaption("Graphic sent.");
    PageControl1->setCurrentWidget(DonePage);
  }
}

void TDisc1Form::Finish() {
  Edit1->SetText("");
  PageControl1->setCurrentWidget(TitlePage);
  if (WebWindow) {
    WebWindow->show();
    WebWindow->raise();
  }
  // The forms are hidden, not destroyed, so the memo texts and the log stay for the next time. The
  // checks keep this from making windows just to hide them.
  if (Disc2FormExists()) Disc2Form()->Hide();
  if (Disc3FormExists()) Disc3Form()->Hide();
  if (Disc4FormExists()) Disc4Form()->Hide();
  if (g_disc5.Exists()) Disc5Form()->Hide();
  Hide();
}

void TDisc1Form::DoShow() {
  TForm::DoShow();
  // The text and graphic forms come with the wizard, below it, rolled up.
  if (!Disc2FormExists()) {
    TDisc2Form* t = Disc2Form();
    PlaceBelowWizard(*t, 27);
    t->SetRollUp(true);
    t->Show();
  }
  if (!Disc3FormExists()) {
    TDisc3Form* g = Disc3Form();
    PlaceBelowWizard(*g, 0);
    g->SetRollUp(true);
    g->Show();
  }
}

void TDisc1Form::DoClose(TCloseAction& action) {
  TForm::DoClose(action);
  // Keeps the timer from ticking on for a closed wizard when it is closed in the middle of a
  // submission.
  StopAnimation();
}

// ---- the text form ----

TDisc2Form::TDisc2Form() {
  SetCaption("Discussion Group Text");
  Decorate("Discussion Group Text", skin::CaptionButtonBit(skin::oxbRollUp), true);
  QWidget* body = nullptr;
  oxDockBar1 = BottomBar(Client(), "oxDockBar1", body);
  // The bar's actions may name Memo1 before it is made below, because they capture the form and
  // read the pointer when clicked.
  CutButton = AppendBarButton(oxDockBar1, "Cut", [this] { Memo1->cut(); });
  CopyButton = AppendBarButton(oxDockBar1, "Copy", [this] { Memo1->copy(); });
  PasteButton = AppendBarButton(oxDockBar1, "Paste", [this] { Memo1->paste(); });
  OpenButton = AppendBarButton(oxDockBar1, "Open", [] { ShowMessage("Not enabled."); });
  SaveButton = AppendBarButton(oxDockBar1, "Save", [] { ShowMessage("Not enabled."); });
  PrintButton = AppendBarButton(oxDockBar1, "Print", [] { ShowMessage("Not enabled."); });
  CLRButton = AppendBarButton(oxDockBar1, "CLR", [this] { Clear(); });
  InsertGraphicButton = AppendBarButton(oxDockBar1, "Graphic", [this] { InsertGraphic(); });
  TopicButton = AppendBarButton(oxDockBar1, "Topic", [this] { SetNewTopic(); });
  SubmitButton = AppendBarButton(oxDockBar1, "Submit", [this] { SubmitText(); });
  oxDockBar1->Loaded();
  auto* column = new QVBoxLayout(body);
  Memo1 = new TMemo(body);
  // Any edit makes the text count as waiting again, so text that was already sent can be changed
  // and submitted once more. Code that alters the memo itself has to put TextState right
  // afterwards. The check avoids creating the wizard from here.
  Memo1->OnChange = [] {
    if (Disc1FormExists()) Disc1Form()->TextState = 1;
  };
  column->addWidget(Memo1, 1);
  // The text takes the keys when the form opens, not the first bar button.
  Memo1->setFocus();
  Memo2 = new TMemo(body);
  Memo2->setReadOnly(true);
  Memo2->SetColor(kGreen);
  Memo2->setMaximumHeight(90);
  Memo2->hide();
  column->addWidget(Memo2);
  column->setContentsMargins(5, 5, 5, 5);
  // Comes after Memo2 is made, since the memo is passed by reference and the pointer is
  // dereferenced here.
  http_ = MakeClient(received_, *Memo2, replied_, false);
}

// The client's reply handler refers to received_, replied_ and the memo. The destructor body runs
// before the members are destroyed, so they still exist while it is unwired.
TDisc2Form::~TDisc2Form() { UnwireBoardClient(*http_); }

void TDisc2Form::InsertGraphic() {
  // A text gets one marker at most from here, however often the button or the wizard's "Yes" is
  // used.
  if (Memo1->Text().find("#GRAPHIC#") != std::string::npos) return;
  AppendGraphicMarker(*Memo1);
}

void TDisc2Form::Clear() {
  TDisc1Form* w = Disc1Form();
  Memo2->hide();
  Memo1->Clear();
  // Set after the memo is cleared, because a change event from clearing would put it back to 1.
  // The topic choice is dropped as well, together with the button colour that SetNewTopic gave it.
  w->TextState = 0;
  w->NewTopic = 0;
  TopicButton->setAutoFillBackground(false);
  TopicButton->setPalette(QPalette());
}

void TDisc2Form::SetNewTopic() {
  Disc1Form()->NewTopic = 1;
  TopicButton->SetColor(0xFFFFFF);
}

void TDisc2Form::SubmitText() {
  TDisc1Form* w = Disc1Form();
  // A new topic may go out without any text, so the refusal needs both to be 0.
  if (w->TextState == 0 && w->NewTopic == 0) {
    ShowMessage("No text to submit.");
    return;
  }
  if (w->TextState == 2) {
    ShowMessage("Text already submitted.");
    return;
  }
  // The bar's own Submit button comes here without passing the wizard's submitting_ flag, so a
  // running request has to be detected on the client as well.
  if (http_->State() != hsIdle) {
    ShowMessage(kRequestWaitingMessage);
    return;
  }
  if (w->GraphicState > 0 && Memo1->Text().find("#GRAPHIC#") == std::string::npos &&
      MessageDlg("A graphic is loaded, but you have not entered a marker in the text.  Do you want to submit the text "
                 "anyway?",
                 mtConfirmation, mbYes | mbNo) != mrYes)
    return;
  Memo2->Clear();
  LogSending(w->NewTopic != 0 ? "Topic" : "Text");
  // Empty lines go as paragraph marks; the memo shows them so.
  std::vector<std::string> lines;
  if (!Memo1->Text().empty()) {
    // Writing the marked lines back triggers OnChange, which sets TextState to 1. The saved value
    // is restored so that this rewrite does not count as an edit by the user.
    const int state = w->TextState;
    lines = MarkEmptyLines(Memo1->Lines());
    std::string text;
    // Puts a line break between lines but none after the last, so "a" and "b" give "a\nb" and the
    // memo gains no extra empty line at the end.
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
    Memo1->SetText(text);
    w->TextState = state;
  }
  const std::string query = WizardTextQuery(w->NewTopic != 0, w->GroupAddress, w->TopicNumber, UserName,
                                            IntToStr(UserReference), UserGroup, w->Edit1->Text());
  // Only an accepted post counts as submitted: a failed one leaves the
  // text to be sent again.
  if (PostToBoard(*http_, replied_, query, TextBody(lines))) w->TextState = 2;
}

// ---- the graphic form ----

TDisc3Form::TDisc3Form() {
  SetCaption("Discussion Group Graphic");
  Decorate("Discussion Group Graphic",
           skin::CaptionButtonBit(skin::oxbRollUp) | skin::CaptionButtonBit(skin::oxbCustom), false);
  QWidget* body = nullptr;
  oxDockBar2 = BottomBar(Client(), "oxDockBar2", body);
  auto* column = new QVBoxLayout(body);
  StatusLabel = new TLabel(body, "No graphic loaded");
  column->addWidget(StatusLabel);
  PasteGraphicButton = AppendBarButton(oxDockBar2, "Paste", [this] { Memo1->hide(); });
  LoadButton = AppendBarButton(oxDockBar2, "Load", [] { ShowMessage("Not enabled."); });
  ClearButton = AppendBarButton(oxDockBar2, "Clear", [this] {
    Memo1->hide();
    StatusLabel->SetCaption("No graphic loaded");
    Disc1Form()->GraphicState = 0;
  });
  SubmitButton = AppendBarButton(oxDockBar2, "Submit", [this] { SubmitGraphic(); });
  oxDockBar2->Loaded();
  Memo1 = new TMemo(body);
  Memo1->setReadOnly(true);
  Memo1->SetColor(kGreen);
  Memo1->hide();
  column->addWidget(Memo1, 1);
  column->addStretch(0);
  http_ = MakeClient(received_, *Memo1, replied_, true);
}

// As in the text form, the reply handler is detached while the members it refers to still exist.
TDisc3Form::~TDisc3Form() { UnwireBoardClient(*http_); }

void TDisc3Form::SubmitGraphic() {
  TDisc1Form* w = Disc1Form();
  if (w->GraphicState == 0) {
    ShowMessage("No graphic loaded.");
    return;
  }
  if (w->GraphicState == 2) {
    ShowMessage("Graphic already submitted.");
    return;
  }
  // State 1 means text is still waiting. After the text is accepted (2), the graphic is sent as
  // the file belonging to it; with no text at all (0), it goes on its own. The log kind chosen
  // below follows the same split.
  if (w->TextState == 1) {
    ShowMessage("You have to submit the text first.");
    return;
  }
  if (http_->State() != hsIdle) {
    ShowMessage(kRequestWaitingMessage);
    return;
  }
  LogSending(w->TextState == 2 ? "GraphFile" : "Graphic");
  const std::string query = WizardGraphicQuery(w->TextState, w->GroupAddress, w->TopicNumber, UserName,
                                               IntToStr(UserReference), UserGroup, w->GraphicName, w->Edit1->Text());
  const bool ok = PostToBoard(*http_, replied_, query, {});
  // PostToBoard sets SendResult to 0 on a failed post, so that case does not log the line. A post
  // that brought no reply can still log it, though the graphic is then not marked as sent.
  if (w->SendResult != 0) ResultsLog("Post Done");
  if (ok) w->GraphicState = 2;
}

// ---- the results log and the help window ----

TDisc4Form::TDisc4Form() {
  SetCaption("Disc4Form");
  QWidget* body = nullptr;
  oxDockBar1 = BottomBar(Client(), "oxDockBar1", body);
  for (const char* caption : {"Cut", "Copy", "Paste", "Save", "Print"}) AppendBarButton(oxDockBar1, caption, nullptr);
  oxDockBar1->Loaded();
  auto* column = new QVBoxLayout(body);
  Memo1 = new TMemo(body);
  Memo1->SetText("Memo1");
  column->addWidget(Memo1, 1);
  SetBounds(60, 60, 500, 400);
}

TDisc5Form::TDisc5Form() {
  SetCaption("Discussion Group Help");
  auto* column = new QVBoxLayout(Client());
  column->setContentsMargins(0, 0, 0, 0);
  FrameViewer1 = new html::TFrameSetViewer(Client());
  column->addWidget(FrameViewer1);
  FrameViewer1->SetDefFontName("Arial");
  FrameViewer1->SetDefFontSize(10);
  FrameViewer1->SetDefFontColor(0x000000);
  FrameViewer1->SetDefBackground(0xFFFFFF);
  FrameViewer1->SetDefHotSpotColor(0x0000FF);
  // The viewer receives a bare pointer while page_ keeps ownership, so a page's stream lives until
  // the next page request replaces it. Images have a member of their own, so loading one does not
  // free the page being read.
  FrameViewer1->OnStreamRequest = [this](html::TFrameSet*, const std::string& src, TStream*& stream) {
    page_ = BrowserX().HelpStreamRequest(src);
    stream = page_.get();
  };
  FrameViewer1->OnImageRequest = [this](void*, const std::string& src, TStream*& stream) {
    image_ = BrowserX().HelpImageRequest(src);
    stream = image_.get();
  };
  FrameViewer1->ViewerEventsChanged();
}

void TDisc5Form::DoShow() {
  TForm::DoShow();
  const int top = TMainForm::Current() ? TMainForm::Current()->ClientOrigin().Y : 0;
  // Fills the screen to the right of 400 and below the main window's client top, with 200 as the
  // least width and height. A 1024 by 768 screen and a top of 40 give 624 by 728.
  SetBounds(400, top, std::max(eng::ScreenW() - 400, 200), std::max(eng::ScreenH() - top, 200));
  std::string url;
  GetFileURL(eng::HelpDirectory, "discuss.htm", url);
  FrameViewer1->LoadURL(url);
}

// ---- the windows ----

TDisc1Form* Disc1Form() { return g_disc1.Get(); }
bool Disc1FormExists() { return g_disc1.Exists(); }
TDisc2Form* Disc2Form() { return g_disc2.Get(); }
bool Disc2FormExists() { return g_disc2.Exists(); }
TDisc3Form* Disc3Form() { return g_disc3.Get(); }
bool Disc3FormExists() { return g_disc3.Exists(); }
TDisc4Form* Disc4Form() { return g_disc4.Get(); }
bool Disc4FormExists() { return g_disc4.Exists(); }
TDisc5Form* Disc5Form() { return g_disc5.Get(); }
bool Disc5FormExists() { return g_disc5.Exists(); }

void ShowDiscussionWizard() {
  TDisc1Form* w = Disc1Form();
  w->Show();
  w->BringToFront();
}

void OpenDiscussionWizardFromLink(const std::string& rest, QWidget* window) {
  std::vector<std::string> parts;
  size_t pos = 0;
  // Splits at each "::" and trims the pieces, in the order name, topic, topic number, group
  // address. "News :: Weather :: 12 :: main" gives "News", "Weather", 12 and "main". A separator
  // at the very end gives one last empty piece.
  while (true) {
    const size_t sep = rest.find("::", pos);
    parts.push_back(TrimBlanks(rest.substr(pos, sep == std::string::npos ? std::string::npos : sep - pos)));
    if (sep == std::string::npos) break;
    pos = sep + 2;
  }
  // Pads short links with empty strings so that the indexes 0 to 3 below are valid. Pieces beyond
  // the fourth are kept but not read.
  parts.resize(std::max<size_t>(parts.size(), 4));
  TDisc1Form* w = Disc1Form();
  Disc4Form();
  w->Panel1->SetCaption(parts[0]);
  w->Panel2->SetCaption(parts[1]);
  int number = 0;
  // A missing or unreadable number becomes 0, which stands for no topic. The "Add to the Topic:"
  // button is then hidden and the topic name blanked, leaving the creation of a new topic.
  w->TopicNumber = TryStrToInt(parts[2], number) ? number : 0;
  w->BoardAddress = DefaultBoardAddress;
  w->GroupAddress = parts[3];
  w->WebWindow = window;
  w->AddToTopicButton->setVisible(w->TopicNumber != 0);
  if (w->TopicNumber == 0) w->Panel2->SetCaption("");
  w->Reset();
  w->PageControl1->setCurrentWidget(w->TypePage);
  ShowDiscussionWizard();
}

void ShowCentreFromWizard() {
  // Without a wizard there is nothing to hand over, and calling Disc1Form() here would create one.
  if (!Disc1FormExists()) return;
  if (shell::ToolBoxFormExists()) shell::ToolBoxForm()->Hide();
  TDisc1Form* w = Disc1Form();
  TDiscuss1Form* c = Discuss1Form();
  // Everything is copied before ShowModal, which holds this function until the centre closes. The
  // centre gets its own copies of the group name, topic name and topic number in its edit fields.
  c->BoardAddress = w->BoardAddress;
  c->GroupAddress = w->GroupAddress;
  c->Edit8->SetText(w->Panel1->Caption());
  c->Edit6->SetText(w->Panel2->Caption());
  c->Edit7->SetText(IntToStr(w->TopicNumber));
  c->DiscussionGroupButton->setChecked(true);
  c->SetDiscussionPages(true);
  c->PageControl1->setCurrentWidget(c->GroupTopicPage);
  c->ShowModal();
}

}  // namespace qx::documents
