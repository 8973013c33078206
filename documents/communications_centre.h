#pragma once
// The communications centre, `TDiscuss1Form` ("Communications Center"): the
// discussion board's client. It fetches a group's topic list, posts a text
// contribution, logs every exchange on its "Results" page, opens web pages,
// and tests the internet connection by a name lookup and one echo (ping),
// once or as a sequence over four hosts. Its companion `TDiscuss2Form`
// ("Export Memo") holds the text while the centre is closed.
//
// Posts go through the synchronous HTTP client, which keeps the message loop
// running while it waits; a request asked for while another one waits is
// refused. The echo service is replaceable (SetCentrePingService).

#include <QLabel>
#include <QTabWidget>
#include <functional>
#include <memory>
#include <string>

#include "net/http_client.h"
#include "net/icmp.h"
#include "net/ping.h"
#include "platform/core/streams.h"
#include "platform/ui/form.h"
#include "platform/ui/menus.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/timer.h"
#include "skin/dock_bar.h"

namespace qx::documents {

// The echo service of the next centre made (nullptr: the system's; where
// the system offers no echo channel, every echo fails).
using TPingServiceFactory = std::function<std::unique_ptr<TIcmpService>()>;
void SetCentrePingService(TPingServiceFactory factory);

// Appends an empty line, "#GRAPHIC#" and an empty line to a text.
void AppendGraphicMarker(TMemo& memo);

inline constexpr const char* kRequestWaitingMessage = "Please wait for the previous request to finish.";

class TDiscuss2Form;

class TDiscuss1Form : public TForm {
 public:
  TDiscuss1Form();
  ~TDiscuss1Form() override;

  // State.
  std::string BoardAddress;
  std::string GroupAddress;
  std::string PageAddress, PageTitle;
  std::string TestHost;
  int TestStep = 0;
  int RequestKind = 0;  // 0 none, 1 topic list, 2 text, 3 graphic, 4 graphic file
  bool GraphicWithText = false;

  // Pages.
  QTabWidget* PageControl1 = nullptr;
  QWidget* InternetPage = nullptr;
  // The picture centred on the "Internet" page's black panel.
  QLabel* InternetPicture1 = nullptr;
  QWidget* GroupTopicPage = nullptr;
  QWidget* TextPage = nullptr;
  QWidget* GraphicPage = nullptr;
  QWidget* ResultsPage = nullptr;
  QWidget* HelpPageSheet = nullptr;
  // "Group / Topic": reference number, author, DG address, topic name,
  // topic number, group name, CGI address; the topic list.
  TEdit *Edit1, *Edit3, *Edit5, *Edit6, *Edit7, *Edit8, *Edit9;
  TComboBox* ComboBox1 = nullptr;
  TButton* ChangeTopicsButton = nullptr;
  TButton* NewTopicButton = nullptr;
  // "Text": title, text and its buttons.
  TEdit* Edit2 = nullptr;
  TMemo* Memo1 = nullptr;
  TButton* SubmitTextButton = nullptr;
  TButton* ClrButton = nullptr;
  TButton* FloatButton = nullptr;
  TButton* TextButton = nullptr;
  TButton* GraphicsButton = nullptr;
  TButton* TextGraphicsButton = nullptr;
  // "Graphic": title, caption; its submit stays disabled, its loaders inert.
  TEdit* Edit4 = nullptr;
  TMemo* Memo2 = nullptr;
  TButton* SubmitGraphicButton = nullptr;
  TButton* LoadClipboardButton = nullptr;
  TButton* LoadFileButton = nullptr;
  // "Results".
  TMemo* Memo4 = nullptr;
  TButton* ResponseDetailsButton = nullptr;
  // "Internet".
  TButton* WebBrowserButton = nullptr;
  TButton* FileOpenButton = nullptr;
  TButton* HomeButton = nullptr;
  TButton* NewsButton = nullptr;
  // The left panel.
  TButton* InternetLamp = nullptr;  // "Internet Connection" (toggle)
  TButton* ServerLamp = nullptr;    // "Quorlix Server" (toggle)
  TButton* AbortButton = nullptr;
  TButton* SequenceTestButton = nullptr;
  TButton* DiscussionGroupButton = nullptr;  // toggle: shows the board's pages
  TButton* HelpButton = nullptr;
  TButton* SharpenTestButton = nullptr;  // no action; shown on the developer machine only
  TEdit* Edit10 = nullptr;  // the host to test
  // Status lamps nothing sets: they stay dark.
  TButton* TopicSelectedLamp = nullptr;
  TButton* GroupSelectedLamp = nullptr;
  // The bars along the bottom of the "Text" page ("oxDockBar3": Submit, CLR,
  // FLOAT; "Format": Cut, Copy, Paste, Save, Open, Print, inert) and of the
  // "Graphic" page ("oxDockBar4").
  ToxDockBar* oxDockBar3 = nullptr;
  ToxDockBar* FormatBar = nullptr;
  ToxDockBar* oxDockBar4 = nullptr;

  // The window's pop-up menu: "DG", "URL", "CGI", "Headers", "Data", "Help"
  // (F1), shown by a right click on the window's panels.
  TPopupMenu* PopupMenu1 = nullptr;

  TTimer* StartTimer = nullptr;     // the check a second after activation
  TTimer* LookupWatchdog = nullptr;  // 5000 ms
  TTimer* StepTimer = nullptr;      // the sequence test's steps

  THttpClient& HttpClient1() { return *http_; }
  TPing* Ping1() { return ping_.get(); }

  // The commands.
  void ChangeTopics();
  void SubmitText();
  void SubmitGraphic();
  void ShowTextPage(bool withGraphic);
  void ShowGraphicPage();
  void FloatText();
  void SetDiscussionPages(bool on);
  void WebBrowser();
  void FileOpen();
  void OpenBoardPage(const std::string& page);
  void ConnectionCheck();
  void SequenceTest();
  void AbortRequests();

  // Showing is the centre's activation: it always shows modally.
  void DoShow() override;

 private:
  void StartLog(const std::string& what);
  void ClearLog();
  void Log(const std::string& line);
  // Sends a board request; false when refused (another waits).
  bool SendRequest(int kind, const std::string& query, const std::string& body);
  void ReplyArrived(const std::string& bytes);
  void LookUp(const std::string& host);
  void LookupDone(std::uint16_t error);
  void EchoReply(int status);
  void StepTick();
  void WatchdogTick();
  bool TestingBoardHost() const;

  std::unique_ptr<THttpClient> http_;
  std::unique_ptr<TPing> ping_;
  std::unique_ptr<TMemoryStream> received_;
  bool requestRunning_ = false;
  // The log's first line is empty (an empty memo cannot show it yet).
  bool logLeadingEmpty_ = false;
};

class TDiscuss2Form : public TForm {
 public:
  TDiscuss2Form();
  TMemo* Memo1 = nullptr;
  TButton* DockButton = nullptr;
  // "DOCK": the text goes back into the centre, which shows again.
  void Dock();
};

// The windows, made on first use; the application owns them.
TDiscuss1Form* Discuss1Form();
bool Discuss1FormExists();
TDiscuss2Form* Discuss2Form();
bool Discuss2FormExists();

// The tool box's "DISCUSSION GROUP" link: board and group from the link,
// the page that holds it; shown modally.
void ShowCommunicationsCentre(const std::string& board, const std::string& group, const std::string& pageAddress,
                              const std::string& pageTitle);
// The view bar's button: the centre as it stands, modally.
void ShowCommunicationsCentre();

}  // namespace qx::documents
