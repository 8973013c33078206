#pragma once
// The questions the program puts to the user: message boxes, the fatal-error
// box, input boxes, modal forms and handing a document or link to the
// desktop.  Everything goes through one replaceable service, so tests can
// script the answers and read back what was asked.

#include <deque>
#include <functional>
#include <string>
#include <vector>

class QDialog;
class QLineEdit;
class QPrinter;
class QWidget;

namespace qx {

class TForm;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn : unsigned {
  mbYes = 1,
  mbNo = 2,
  mbOK = 4,
  mbCancel = 8,
  mbAbort = 16,
  mbRetry = 32,
  mbIgnore = 64,
};
using TMsgDlgButtons = unsigned;
// A box with no button at all: Escape or its window's close box ends it
// (the answer is mrCancel).
constexpr TMsgDlgButtons mbNoButtons = 1u << 31;
constexpr TMsgDlgButtons mbYesNo = mbYes | mbNo;
constexpr TMsgDlgButtons mbOKCancel = mbOK | mbCancel;

// Results of message boxes and modal forms.
enum TModalResult : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
};

// The result a button stands for, and the first button of a set (the answer
// when a box is dismissed without a choice).
int ResultOfButton(TMsgDlgBtn b);
TMsgDlgBtn FirstButton(TMsgDlgButtons buttons);

struct TMessageRequest {
  std::string Caption;  // empty: the application title
  std::string Text;
  TMsgDlgType Type = mtInformation;
  TMsgDlgButtons Buttons = mbOK;
  // The button that Return presses and that has the focus first (0: the
  // first of Buttons).
  unsigned DefaultButton = 0;
};

// A file dialog.  Filter is in the stored form "description|patterns|...",
// patterns separated by ";" ("Quorlix Files|*.qx0;*.qx1|All Files|*.*").
struct TFileDialogRequest {
  std::string Title;
  std::string Filter;
  std::string InitialDir;
  std::string DefaultExt;  // added to a name typed without an extension
  std::string FileName;    // proposed name
  // A save dialog asks before it names a file that exists; a caller that
  // asks its own question turns this off.
  bool ConfirmOverwrite = true;
};

// The filter in Qt's form; patterns match letters of either case, as file
// names written on Windows mix them.
std::string QtFileFilter(const std::string& filter);

// A question for one value whose field the asker makes (a number's typed
// edit, which takes only what a number holds) and whose answer it judges
// as OK is pressed.
struct TInputRequest {
  std::string Caption;
  std::string Prompt;
  // Makes the box's field holding Value; none: a plain text field.
  std::function<QLineEdit*(QWidget* parent, const std::string& value)> MakeField;
  // Judges the answer as OK is pressed and may put it in its proper form:
  // empty takes it; any other text is said in a message, and the box stays
  // with the keys in its field.
  std::function<std::string(std::string& answer)> Judge;
};

class IInteraction {
 public:
  virtual ~IInteraction() = default;
  // Returns the TModalResult of the chosen button.
  virtual int MessageBox(const TMessageRequest& request) = 0;
  // True on OK; `value` holds the default on entry and the text on OK.
  virtual bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) = 0;
  // As InputQuery, with the request's field and judge; a service that
  // scripts the answers asks it as an input query.
  virtual bool InputValue(const TInputRequest& request, std::string& value) {
    return InputQuery(request.Caption, request.Prompt, value);
  }
  // Shows the form modally and returns its modal result.
  virtual int ShowModal(TForm& form) = 0;
  // Opens a link or file with the desktop's default handler.
  virtual bool OpenDocument(const std::string& target) = 0;
  // File and directory dialogs: true and the chosen path, or false.
  virtual bool OpenFileName(const TFileDialogRequest& request, std::string& fileName) = 0;
  virtual bool SaveFileName(const TFileDialogRequest& request, std::string& fileName) = 0;
  // `directory` holds the starting folder on entry; the dialog may create one.
  virtual bool SelectDirectory(const std::string& caption, std::string& directory) = 0;
  // The print dialog for a document: true when the user chose to print; the
  // printer then holds the choice (a printer, or a PDF file).
  virtual bool PrintSetup(QPrinter& printer, const std::string& documentName) = 0;
};

// The real dialogs.  Message and input boxes are forms of the program's
// own (a dialog border with a close box), so they draw their caption where
// no window manager draws one, as the program's other forms do; the file,
// font, colour and print dialogs of the toolkit show inside such a form
// there too.
class QtInteraction : public IInteraction {
 public:
  int MessageBox(const TMessageRequest& request) override;
  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override;
  bool InputValue(const TInputRequest& request, std::string& value) override;
  int ShowModal(TForm& form) override;
  bool OpenDocument(const std::string& target) override;
  bool OpenFileName(const TFileDialogRequest& request, std::string& fileName) override;
  bool SaveFileName(const TFileDialogRequest& request, std::string& fileName) override;
  bool SelectDirectory(const std::string& caption, std::string& directory) override;
  // Without a printer of the system's own, the dialog offers printing to a
  // PDF file, named after the document, in the user's documents folder.
  bool PrintSetup(QPrinter& printer, const std::string& documentName) override;
};

// The test double: replays scripted answers in order and records every
// question.  A question with no scripted answer of its kind is recorded as
// unanswered and gets the dismissal answer (first button, Cancel, mrCancel).
class ScriptedInteraction : public IInteraction {
 public:
  enum Kind { kMessage, kInput, kModal, kOpen, kFile, kPrint };
  struct Asked {
    Kind kind;
    std::string caption;
    std::string text;    // message text, input prompt, form caption, link or
                         // dialog title
    std::string value;   // input default, proposed file name or folder
    TMsgDlgType type = mtInformation;
    TMsgDlgButtons buttons = 0;
    bool answered = true;
  };

  void AnswerMessage(int result);
  void AnswerInput(bool ok, std::string text = {});
  // The form shows as a modal form does (its show and activation steps
  // run, without a loop of its own), `act` runs on it (clicks, fills its
  // fields), and it hides with `result`.  An unanswered form is not shown.
  void AnswerModal(int result, std::function<void(TForm&)> act = {});
  void SetOpenResult(bool ok) { openResult_ = ok; }
  // Answers the next file or directory dialog.
  void AnswerFile(bool ok, std::string path = {});
  // Answers the next print dialog; with a file the printer prints a PDF there.
  void AnswerPrint(bool ok, std::string pdfFile = {});

  const std::vector<Asked>& asked() const { return asked_; }
  std::vector<std::string> Texts(Kind kind) const;
  int Unanswered() const;
  size_t Pending() const { return answers_.size(); }
  void Clear();

  int MessageBox(const TMessageRequest& request) override;
  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override;
  int ShowModal(TForm& form) override;
  bool OpenDocument(const std::string& target) override;
  bool OpenFileName(const TFileDialogRequest& request, std::string& fileName) override;
  bool SaveFileName(const TFileDialogRequest& request, std::string& fileName) override;
  bool SelectDirectory(const std::string& caption, std::string& directory) override;
  bool PrintSetup(QPrinter& printer, const std::string& documentName) override;

 private:
  bool FileAnswer(const std::string& title, std::string& path);
  struct Answer {
    Kind kind;
    int result = 0;
    bool ok = false;
    std::string text;
    std::function<void(TForm&)> act;
  };
  bool Take(Kind kind, Answer& out);
  std::deque<Answer> answers_;
  std::vector<Asked> asked_;
  bool openResult_ = true;
};

IInteraction& Interaction();
// Installs a service (not owned); nullptr returns to the real dialogs.
void SetInteraction(IInteraction* service);

class ScopedInteraction {
 public:
  explicit ScopedInteraction(IInteraction* s);
  ~ScopedInteraction();
  ScopedInteraction(const ScopedInteraction&) = delete;
  ScopedInteraction& operator=(const ScopedInteraction&) = delete;

 private:
  IInteraction* previous_;
};

// Runs a dialog of the toolkit's own (a file, font, colour or print dialog)
// modally over the window the user works in and answers its result
// (QDialog::Accepted or Rejected).  Where no window manager draws a
// caption, the dialog shows inside a form of the program's own that draws
// one with the dialog's title and a close box (which answers as Cancel);
// while it runs, a message box the dialog raises by itself is asked as a
// box of the program's own, and any other dialog it raises shows inside
// such a form too.  Under a window manager the dialog and those it raises
// are framed without a minimise box, as every modal window of the program
// is kept on the screen while it holds the input.
int ExecDialog(QDialog& dialog);

// Short forms.
void ShowMessage(const std::string& text);  // information, OK, application title
int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons);
void ShowError(const std::string& text);      // error, OK
void FatalErrorBox(const std::string& text);  // error with the single button "Abort"
bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value);
bool InputValue(const TInputRequest& request, std::string& value);
// The text entered, or `defaultValue` when the box is cancelled.
std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& defaultValue);
bool OpenDocument(const std::string& target);
bool OpenFileName(const TFileDialogRequest& request, std::string& fileName);
bool SaveFileName(const TFileDialogRequest& request, std::string& fileName);
bool SelectDirectory(const std::string& caption, std::string& directory);

}  // namespace qx
