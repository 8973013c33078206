#include "shell/views/redraw.h"

#include "engine/lists_tree.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "shell/toolbox/toolbox.h"

namespace qx::shell {

using engine::BasicObject;
using engine::ListNode;
namespace ObjectType = engine::ObjectType;

namespace {
TRedrawHost* g_redrawHost = nullptr;
}  // namespace

void SetRedrawHost(TRedrawHost* host) { g_redrawHost = host; }

TRedrawHost& CurrentRedrawHost() {
  static TRedrawHost defaults;
  return g_redrawHost != nullptr ? *g_redrawHost : defaults;
}

namespace {

std::vector<BasicObject*> ItemsOf(const ListNode* node) {
  std::vector<BasicObject*> items;
  // The node must still be in the tree (a freed list leaves a stale pointer).
  if (node == nullptr || !engine::Lists().Contains(node)) return items;
  for (int i = 0; i < node->Count(); ++i) {
    const ListNode* child = node->Child(i);
    if (child != nullptr && child->Entry() != nullptr && child->Entry()->Item != nullptr)
      items.push_back(child->Entry()->Item);
  }
  return items;
}

std::vector<BasicObject*> OpenProjectViews() {
  std::vector<BasicObject*> open;
  for (BasicObject* v : ProjectViews(engine::CurrentProject.Base()))
    if (v->ViewOpen != 0) open.push_back(v);
  return open;
}

// The screen's views that take part: time views only in a full redraw.
std::vector<BasicObject*> TakingScreenViews(bool all) {
  std::vector<BasicObject*> views;
  for (BasicObject* v : ScreenViews(engine::CurrentScreen.Base()))
    if (all || v->TypeCode != ObjectType::TimeView) views.push_back(v);
  return views;
}

void RefreshSpreadsheets() {
  TRedrawHost& host = CurrentRedrawHost();
  for (BasicObject* sheet : engine::ObjectsOfType(ObjectType::Spreadsheet)) host.HotLinks(*sheet);
}

// Puts DrawLines back to true however the redraw ends.
struct DrawLinesReset {
  ~DrawLinesReset() { DrawLines = true; }
};

}  // namespace

std::vector<BasicObject*> ProjectViews(const BasicObject* project) {
  return project != nullptr ? ItemsOf(project->ViewsNode) : std::vector<BasicObject*>{};
}

// A screen keeps its views in its first member list.
std::vector<BasicObject*> ScreenViews(const BasicObject* screen) {
  return screen != nullptr ? ItemsOf(screen->VariablesNode) : std::vector<BasicObject*>{};
}

void RedrawViews(bool lines, bool dots, bool all) {
  {
    DrawLinesReset reset;
    DrawLines = lines;
    // Each pass takes the list afresh: a view may close (and so leave the
    // open set) while an earlier one updates.
    for (BasicObject* v : OpenProjectViews()) v->Update();
    for (BasicObject* v : OpenProjectViews()) v->ObsUpdate(engine::ModelDate);
    if (all) RefreshSpreadsheets();
    if (BasicObject* screen = engine::CurrentScreen.Base()) {
      if (screen->Marked == 0) CurrentRedrawHost().ShowScreen(*screen);
    }
    for (BasicObject* v : TakingScreenViews(all)) v->Update();
  }
  if (!dots) return;
  for (BasicObject* v : OpenProjectViews()) v->BigDot();
  if (all) RefreshSpreadsheets();
  for (BasicObject* v : TakingScreenViews(all)) v->BigDot();
}

void ObsUpdateViews(std::int32_t period, bool redrawAll) {
  for (BasicObject* v : TakingScreenViews(redrawAll)) v->ObsUpdate(period);
  for (BasicObject* v : OpenProjectViews()) v->ObsUpdate(period);
}

void ShowModelDate() {
  if (TToolBox* box = ToolBox()) box->ShowModelDate();
}

}  // namespace qx::shell
