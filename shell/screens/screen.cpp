/*
 * Keeps a screen's list of views as child nodes under VariablesNode, each node's entry pairing a
 * view with its rectangle. AddView is the way in, both for the record reader and for the editors.
 * TextOut and TextIn must agree on one layout: a name line and a placement line per view, then an
 * empty line. The remaining methods walk the same nodes by index to answer which views the screen
 * holds, to feed object walks and to fill the reference and choice lists.
 */
#include "shell/screens/screen.h"

#include <memory>

#include "engine/engine_host.h"
#include "engine/lists_tree.h"
#include "engine/model_text.h"
#include "engine/name_tables.h"
#include "engine/object_factory.h"
#include "engine/object_registry.h"
#include "platform/core/number_text.h"
#include "platform/core/text.h"

namespace qx::shell {

using engine::BasicObject;
using engine::ListNode;
using engine::ListObject;
using engine::Lists;
namespace ObjectType = engine::ObjectType;

namespace {

constexpr std::int32_t kScreenImage = 9;

// Reads four reals from the start of Line.
bool ReadPlacement(const std::string& line, double (&f)[4]) {
  std::string_view rest = line;
  for (double& v : f) {
    double x = 0.0;
    std::string_view after;
    // On failure the numbers read so far stay in f and the rest keep the caller's values: when the
    // third read fails, f[0] and f[1] are the line's and f[2] and f[3] are still the defaults.
    if (!ReadLeadingReal(rest, x, after)) return false;
    v = x;
    rest = after;
  }
  return true;
}

}  // namespace

std::int32_t ScreenViewImage(std::int32_t typeCode) {
  switch (typeCode) {
    case ObjectType::TimeView: return 6;
    case ObjectType::XYView: return 7;
    case ObjectType::Document: return 8;
    default: return 0;
  }
}

bool IsScreenViewType(std::int32_t typeCode) {
  return typeCode == ObjectType::TimeView || typeCode == ObjectType::XYView ||
         typeCode == ObjectType::Spreadsheet || typeCode == ObjectType::Document;
}

ScreenObjectX::ScreenObjectX() {
  TypeCode = ObjectType::Screen;
  VariablesNode = Lists().AddRoot("new RTG screen views", kScreenImage);
}

ScreenObjectX::~ScreenObjectX() = default;

int ScreenObjectX::ViewCount() const { return engine::LiveCount(VariablesNode); }

ListNode* ScreenObjectX::ViewNode(int index) const { return engine::LiveChild(VariablesNode, index); }

ListObject* ScreenObjectX::ViewEntry(int index) const { return engine::LiveEntry(VariablesNode, index); }

ListObject* ScreenObjectX::AddView(BasicObject* view, double left, double top, double right, double bottom) {
  ListNode* root = engine::LiveNode(VariablesNode);
  // The view is not checked against those already listed, so adding it twice gives two entries;
  // callers that care ask HasView first.
  if (root == nullptr || view == nullptr) return nullptr;
  auto e = std::make_unique<ListObject>(view);
  e->Left = left;
  e->Top = top;
  e->Right = right;
  e->Bottom = bottom;
  // Taken before the move below, which hands the entry to the tree and leaves e empty.
  ListObject* entry = e.get();
  Lists().AddChild(root, view->ShortName, ScreenViewImage(view->TypeCode), std::move(e));
  return entry;
}

bool ScreenObjectX::HasView(const BasicObject* obj) const {
  for (int i = 0; i < ViewCount(); ++i) {
    ListObject* e = ViewEntry(i);
    if (e != nullptr && e->Item == obj) return true;
  }
  return false;
}

void ScreenObjectX::TextOut() {
  // A deleted screen writes nothing at all, not even the base part of the record.
  if (ShortName == engine::kReferenceDeleted) return;
  BasicObject::TextOut();
  engine::ModelTextOut& out = engine::Output();
  for (int i = 0; i < ViewCount(); ++i) {
    ListObject* e = ViewEntry(i);
    if (e == nullptr || e->Item == nullptr) continue;
    out.WriteLine(e->Item->ShortName);
    // The order left, top, right, bottom is the one TextIn reads back. Nothing is put between the
    // numbers, so the field width has to keep them apart.
    out.WriteLine(FixedText(e->Left, 10, 6) + FixedText(e->Top, 10, 6) + FixedText(e->Right, 10, 6) +
                  FixedText(e->Bottom, 10, 6));
  }
  // Ends the list: TextIn reads names until it meets an empty line.
  out.WriteLine("");
}

void ScreenObjectX::TextIn() {
  BasicObject::TextIn();
  if (ListNode* root = engine::LiveNode(VariablesNode)) root->Text = ShortName;
  engine::ModelTextIn& in = engine::Input();
  for (std::string name = in.ReadLine(); !name.empty(); name = in.ReadLine()) {
    const std::string place = in.ReadLine();
    double f[4] = {0.0, 0.0, 1.0, 1.0};  // left, top, right, bottom
    // The message does not stop the reading: the views are still added, with the numbers that
    // could be read and the defaults for the others.
    if (!ReadPlacement(place, f)) engine::ShowMessage(std::string(kInvalidScreenMessage) + "\n" + ShortName);
    // Every view of that name joins; other objects that share the name (a
    // variable, an experiment) do not: the screen would run them at every
    // redraw.
    for (BasicObject* o = engine::FirstObject; o != nullptr; o = o->NextObject) {
      if (o->ShortName != name || !IsScreenViewType(o->TypeCode)) continue;
      o->FormStyle = 1;
      AddView(o, f[0], f[1], f[2], f[3]);
    }
    // A missing placement line: the empty line read in its place ends the
    // list, so that the next record is not taken for views.
    if (place.empty()) break;
  }
}

BasicObject* ScreenObjectX::NextLevel(bool continueWalk, std::int32_t& levelKind) {
  levelKind = 3;
  // The position is kept in the screen between calls, so a walk has to start with continueWalk
  // false, and two walks over the same screen cannot be interleaved.
  if (!continueWalk) LevelCursor = 0;
  return engine::NextListedObject(VariablesNode, LevelCursor);
}

void ScreenObjectX::ListXref(engine::ListSink& sink) {
  sink.Clear();
  for (int i = 0; i < ViewCount(); ++i) {
    ListObject* e = ViewEntry(i);
    if (e == nullptr || e->Item == nullptr) continue;
    int image = 0;
    switch (e->Item->TypeCode) {
      case ObjectType::TimeView: image = 6; break;
      case ObjectType::XYView: image = 7; break;
      case ObjectType::Spreadsheet: image = 10; break;
      case ObjectType::Document: image = 8; break;
      default: break;
    }
    sink.Add(e->Item->ShortName, image, e->Item);
  }
  for (BasicObject* p : engine::ObjectsOfType(ObjectType::Project)) {
    ListNode* views = engine::LiveNode(p->ViewsNode);
    if (views == nullptr) continue;
    for (int i = 0; i < views->Count(); ++i) {
      ListObject* e = views->Child(i)->Entry();
      // One match is enough; the break keeps a project that lists this screen twice from being
      // shown twice.
      if (e != nullptr && e->Item == this) {
        sink.Add(p->ShortName, 12, p);
        break;
      }
    }
  }
}

void ScreenObjectX::ListChoices(engine::ListSink& sink) {
  sink.Clear();
  for (BasicObject* o = engine::FirstObject; o != nullptr; o = o->NextObject) {
    if (o->TypeCode != ObjectType::TimeView && o->TypeCode != ObjectType::XYView &&
        o->TypeCode != ObjectType::Document)
      continue;
    // The marks show what this screen (the one being edited) already holds.
    int image = engine::ObjectImageIndex(o->TypeCode);
    // Objects not yet on the screen get the image 15 places further on, so an index of 6 becomes
    // 21.
    if (!HasView(o)) image += 15;
    sink.Add(o->ShortName, image, o);
  }
}

void RegisterScreenClass() {
  // The second function casts without a check, so it may only be given objects of ScreenObjectX or
  // a subclass.
  engine::RegisterObjectClass(
      ObjectType::Screen,
      engine::ObjectClass{[]() -> BasicObject* { return new ScreenObjectX(); },
                          [](BasicObject& s) { static_cast<ScreenObjectX&>(s).ScreenNumber = engine::ScreenCount; }});
}

}  // namespace qx::shell
