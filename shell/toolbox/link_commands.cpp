// The interpreter of the command links in a model application's pages.

#include "shell/toolbox/link_commands.h"

#include <string>
#include <vector>

#include "engine/directories.h"
#include "engine/engine_host.h"
#include "engine/name_tables.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/variable.h"
#include "logclient/tracer.h"
#include "platform/core/number_text.h"
#include "platform/core/text.h"
#include "shell/toolbox/busy_rule.h"
#include "shell/toolbox/shell_services.h"
#include "shell/toolbox/solution_log.h"
#include "shell/toolbox/toolbox.h"
#include "shell/views/redraw.h"

namespace qx::shell {

using engine::BasicObject;
namespace ObjectType = engine::ObjectType;

namespace {

constexpr const char* kNotRecognizedMessage =
    "Command not recognized.\n\nEither you need an update of Quorlix\nto perform this operation or the html\n"
    "contains a mistake.";

// Every object of the type whose name equals Name, in registry order.
std::vector<BasicObject*> Named(std::int32_t typeCode, const std::string& name) {
  // The match is exact, case included, and names need not be unique: the callers act on each
  // object returned. The search is over before they act on the first one.
  std::vector<BasicObject*> out;
  for (BasicObject* obj : engine::ObjectsOfType(typeCode))
    if (obj->ShortName == name) out.push_back(obj);
  return out;
}

// Whether a computation runs; the command is refused with the wait message then.
bool RefusedAsBusy() {
  // The flag is only looked at, not taken, so work started after this test can still take it for
  // itself.
  if (!engine::ExpRunning) return false;
  engine::ShowMessage(kWaitMessage);
  return true;
}

}  // namespace

std::string CleanLinkArgument(const std::string& argument) {
  // For "//New_Model%21" the slashes go first, then "%21" is decoded to "!", then the underscore
  // becomes a blank: "New Model!". As the underscore step comes last, an escaped underscore
  // ("%5F") ends as a blank too.
  std::size_t first = 0;
  while (first < argument.size() && argument[first] == '/') ++first;
  std::string text = TrimBlanks(std::string_view(argument).substr(first));
  engine::DecodePercentEscapes(text);
  for (char& c : text)
    if (c == '_') c = ' ';
  return text;
}

bool TToolBox::RunLinkCommand(const std::string& linkIn, const std::string& pageAddress,
                              const std::string& pageTitle) {
  std::string link = linkIn;
  // A link to a ".html" page names the ".htm" file; the rest of the link
  // (a fragment or a query) stays where it was.
  if (const int p = Pos(".HTML", UpperCase(link)); p > 0) {
    // Positions count from 1, and 0 means not found. In "popup:notes.HTML#top" the match is at 12:
    // five characters go and four come in, which gives "popup:notes.htm#top". Only the first match
    // is changed.
    Delete(link, p, 5);
    Insert(".htm", link, p);
  }
  const int colon = Pos(":", link);
  // Text without a colon is no command link: the caller gets false and no message is shown, while
  // an unknown prefix is answered with a message further down.
  if (colon == 0) return false;
  const std::string prefix = UpperCase(Copy(link, 1, colon));
  const std::string argument = ReplaceAll(CopyFrom(link, colon + 1), "%20", " ");

  // Tells only that the prefix was understood. It stays true when the name matches nothing, the
  // value cannot be read or the busy rule refuses the work.
  bool handled = true;
  if (prefix == "CMD:") {
    FlashSignal();
    bool exited = false;
    LinkCmd(CleanLinkArgument(argument), pageAddress, pageTitle, exited);
    // After the exit sequence the method leaves at once, so neither the tool box nor the tracer is
    // touched again.
    if (exited) return true;
    SetUpDownEnabled(false);
  } else if (prefix == "HTTP:" || prefix == "MAILTO:") {
    CurrentShellServicesHost().LaunchLink(link);
  } else if (prefix == "DATE:") {
    LinkDate(argument);
  } else if (prefix == "PROJ:") {
    FlashSignal();
    const std::string name = CleanLinkArgument(argument);
    // A restart frees and rebuilds what a running computation uses.
    if (!RefusedAsBusy()) {
      for (BasicObject* project : Named(ObjectType::Project, name)) {
        // RestartProject takes no argument and works on CurrentProject, so the project has to be
        // made current first.
        engine::CurrentProject = project;
        CurrentShellServicesHost().RestartProject();
      }
    }
  } else if (prefix == "EXP:") {
    const std::string name = CleanLinkArgument(argument);
    // Each run takes the busy flag itself and is refused while another runs.
    for (BasicObject* experiment : Named(ObjectType::Experiment, name)) experiment->Update();
    SetUpDownEnabled(false);
  } else if (prefix == "MDL:") {
    const std::string name = CleanLinkArgument(argument);
    // The running computation solves the current model; it is not swapped under it.
    if (!RefusedAsBusy()) {
      for (BasicObject* model : Named(ObjectType::Model, name)) {
        engine::CurrentModel = model;
        model->Initialize();
      }
    }
    SetUpDownEnabled(false);
  } else if (prefix == "VIEW:") {
    const std::string names = CleanLinkArgument(argument);
    std::size_t start = 0;
    // Takes one name per pass: "Prices,Real_Output" clicks the buttons of "Prices" and then of
    // "Real Output". The entries are fetched again for each name, so changes made by an earlier
    // click are seen. A name without a button is passed over.
    for (;;) {
      const std::size_t comma = names.find(',', start);
      const std::string name =
          TrimBlanks(std::string_view(names).substr(start, comma == std::string::npos ? std::string::npos : comma - start));
      for (engine::ListObject* entry : CurrentShellServicesHost().ViewBarEntries())
        if (entry != nullptr && entry->Item != nullptr && entry->Item->ShortName == name)
          CurrentShellServicesHost().ClickViewBarButton(*entry);
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  } else if (prefix == "POPUP:") {
    const std::string page = CleanLinkArgument(argument);
    engine::ListObject* entry = CurrentShellServicesHost().PopUpBrowserEntry();
    if (entry != nullptr && entry->Item != nullptr) {
      BasicObject& browser = *entry->Item;
      // The page, the style and the bounds are all in place before Setup runs.
      browser.Directory = engine::ModelDirectory;
      browser.FileName = page;
      browser.FormStyle = entry->FormStyle;
      browser.SetSize(entry->Left, entry->Top, entry->Right, entry->Bottom);
      browser.Setup();
    }
  } else if (prefix == "VAR:") {
    const std::string name = CleanLinkArgument(argument);
    // Each selection replaces the one before, so among variables of the same name the last in
    // registry order stays selected.
    for (BasicObject* variable : Named(ObjectType::Variable, name)) {
      SetUpDownEnabled(true);
      SelectVariable(variable);
    }
  } else if (prefix == "SET:") {
    LinkSet(argument);
  } else {
    handled = false;
  }

  if (handled) {
    GlobalTracer->SendString("HtmlCommand Found s2", link);
    GlobalTracer->SendString("HtmlCommand Found s1", argument);
  } else {
    engine::ShowMessage(kNotRecognizedMessage);
    GlobalTracer->SendString("HtmlCommand Not Found s2", prefix);
    GlobalTracer->SendString("HtmlCommand Not Found s1", argument);
  }
  return handled;
}

void TToolBox::LinkCmd(const std::string& cleaned, const std::string& pageAddress,
                       const std::string& pageTitle, bool& exited) {
  // Cleaning has already turned underscores into blanks, so "CMD:up_arrow" arrives here as "UP
  // ARROW". A word that matches no branch does nothing.
  const std::string command = UpperCase(cleaned);
  if (command == "STYLE") {
    CurrentShellServicesHost().ShowStyleDialog();
  } else if (command == "UP ARROW") {
    UpButtonClick();
  } else if (command == "DOWN ARROW") {
    DownButtonClick();
  } else if (command == "SOLVE") {
    SolveCurrentModel();
    RedrawViews(true, true, false);
  } else if (command == "DOTS" || command == "BIG DOTS") {
    SolveCurrentModel();
    RedrawViews(false, true, false);
  } else if (command == "LINES") {
    SolveCurrentModel();
    RedrawViews(true, false, false);
  } else if (command == "QUIET") {
    SolveCurrentModel();
  } else if (command == "CLEAR SCREEN") {
    ClearButtonClick();
  } else if (command == "RESET DATA") {
    ResetButtonClick();
  } else if (command == "EXIT") {
    CurrentShellServicesHost().ExitSequence();
    exited = true;
  } else if (StartsStr("DISCUSSION GROUP", command)) {
    // The board address and the group keep their case.
    const std::string marker = "&&&&";
    // In "Discussion Group &&&& Board A &&&& Growth" the markers stand at 18 and 31; the 9
    // characters from 22 on trim to "Board A", and the rest is the group "Growth". With one marker
    // the rest is the board; with none both stay empty.
    std::string board, group;
    const int first = Pos(marker, cleaned);
    if (first > 0) {
      const int second = PosEx(marker, cleaned, first + 4);
      if (second > 0) {
        board = Trim(Copy(cleaned, first + 4, second - first - 4));
        group = Trim(CopyFrom(cleaned, second + 4));
      } else {
        board = Trim(CopyFrom(cleaned, first + 4));
      }
    }
    CurrentShellServicesHost().ShowDiscussion(board, group, pageAddress, pageTitle);
  }
}

void TToolBox::LinkDate(const std::string& argument) {
  const std::string text = CleanLinkArgument(argument);
  GlobalTracer->SendMsg("DATE:" + text);
  const std::string word = UpperCase(text);
  bool changed = true;
  int number = 0;
  if (word == "UP")
    engine::ModelDate = engine::ModelDate + 1;
  else if (word == "DOWN")
    engine::ModelDate = engine::ModelDate - 1;
  else if (TryStrToInt(text, number))
    engine::ModelDate = number;
  else
    changed = false;
  // With Nobs at 40 and the date at 40, "up" makes 41, and the clamp takes it back to 40 with its
  // message. A word that is neither a direction nor a number leaves the date as it was.
  if (changed) {
    std::string message;
    engine::ModelDate = ClampModelDate(engine::ModelDate, message);
    if (!message.empty()) engine::ShowMessage(message);
  }
  ShowModelDate();
  GlobalTracer->SendIntegerOfType(cmtUserAction, "RTG2 Model Date", engine::ModelDate);
  // ShowModelDate updates the objects only when the date field held another date. This call
  // reaches them also when the clamp brought the date back to the one shown.
  if (changed) DateUpdateAll();
}

void TToolBox::LinkSet(const std::string& argument) {
  const std::string text = CleanLinkArgument(argument);
  GlobalTracer->SendString("SET", text);
  // "Tax_Rate=0.25" gives the name "Tax Rate" and the value 0.25. Without an equals sign or a
  // readable number the method ends before it takes the busy flag, and nothing changes.
  const int eq = Pos("=", text);
  const std::string name = eq > 0 ? Copy(text, 1, eq - 1) : text;
  const std::string valueText = eq > 0 ? CopyFrom(text, eq + 1) : std::string();
  double value = 0.0;
  if (eq == 0 || !TryStrToFloat(valueText, value)) return;
  // Setting a value recomputes: it waits, like every computing command, for
  // a running computation to end instead of changing its data under it.
  TBusyRule busy;
  if (!busy.Taken()) return;
  GlobalTracer->SendFloat(name, value);
  for (BasicObject* obj : Named(ObjectType::Variable, name))
    if (auto* v = dynamic_cast<engine::VariableObjectX*>(obj)) v->SetValue(engine::ModelDate, value);
  // The model is computed directly, because SolveCurrentModel takes the busy flag itself and would
  // be refused while this method holds it.
  if (BasicObject* model = engine::CurrentModel.Base()) model->Compute(true);
  RedrawViews(true, true, true);
  ShowLights();
}

}  // namespace qx::shell
