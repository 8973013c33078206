#pragma once
// Multi-view screens: a named layout of views (time views, XY views,
// spreadsheets, documents), each with its rectangle as fractions of the main
// window's view area. ScreenObjectX holds the list and reads and writes the
// SCREEN record; the window layer's ScreenObject (shell/screens/screen_window.h)
// shows the screen and edits it.
//
// The views are the children of VariablesNode; each child's entry has the
// view as Item and the rectangle in Left, Top, Right, Bottom.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/basic_object.h"

namespace qx::shell {

inline constexpr const char* kInvalidScreenMessage = "Invalid parameters for multi-view screen";

class ScreenObjectX : public engine::BasicObject {
 public:
  ScreenObjectX();
  ~ScreenObjectX() override;

  // The screen's number (the count of screens when it was made).
  std::int32_t ScreenNumber = 0;

  void TextOut() override;
  void TextIn() override;
  engine::BasicObject* NextLevel(bool continueWalk, std::int32_t& levelKind) override;
  void ListXref(engine::ListSink& sink) override;
  void ListChoices(engine::ListSink& sink) override;

  int ViewCount() const;
  engine::ListNode* ViewNode(int index) const;     // nullptr out of range
  engine::ListObject* ViewEntry(int index) const;  // nullptr out of range
  // Appends a view at the rectangle; returns its entry (nullptr without a view).
  engine::ListObject* AddView(engine::BasicObject* view, double left, double top, double right, double bottom);
  // True when the object is among the screen's views.
  bool HasView(const engine::BasicObject* obj) const;
};

// The Lists image of a view in a screen's list.
std::int32_t ScreenViewImage(std::int32_t typeCode);
// True for the object types a screen lays out as windows.
bool IsScreenViewType(std::int32_t typeCode);

// Makes ScreenObjectX the class of screens (type 7001) in the object factory
// (the model-file reader makes screens through it). The window layer
// registers its subclass over it.
void RegisterScreenClass();

}  // namespace qx::shell
