#include "html/form_controls.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "html/section_list.h"
#include "tests/doubles/recording_html_canvas.h"
#include "tests/html/cascade_fixture.h"

namespace qx::html {
namespace {

// A control that submits fixed items, records what it is asked to restore
// and what becomes of its window.
class FakeControl : public TFormControlObj {
 public:
  FakeControl(TSectionList* list, TAttributeList* attributes, ThtmlForm*& form, bool window = true,
              int* alive = nullptr)
      : TFormControlObj(list, attributes, 0, form), Window(window), Alive(alive) {
    if (Alive) ++*Alive;
  }
  ~FakeControl() override {
    if (Alive) --*Alive;
  }
  bool SubmissionItem(int index, std::string& text) override {
    if (index >= static_cast<int>(Items.size())) return false;
    text = Items[static_cast<std::size_t>(index)];
    return true;
  }
  void LoadValue(int index, const std::string& value) override {
    Log += std::to_string(index) + ":" + value + ";";
    if (FailLoad) throw std::runtime_error("cannot take it");
  }
  void ClearForLoad() override { Log += "clear;"; }
  void FitSize(THtmlCanvas&) override { ++Fitted; }
  void RestoreDefault() override { ++Restored; }
  bool HasWindow() const override { return Window; }
  bool WindowHasFocus() const override { return Focused; }
  void ShowWindowAtX(int x) override { WindowState = "shown at " + std::to_string(x); }
  void HideWindow() override { WindowState = "hidden"; }

  std::vector<std::string> Items;
  std::string Log;
  bool FailLoad = false;
  int Fitted = 0;
  int Restored = 0;
  bool Window;
  bool Focused = false;
  std::string WindowState;
  int* Alive;
};

TAttributeList& With(TAttributeList& list, THtmlSymbol symbol, const std::string& text) {
  list.Add({symbol, 0, text});
  return list;
}

TEST(FormTest, AFormReadsItsAttributesAndAControlOutsideAnyFormGetsAnImplicitOne) {
  TSectionList list;
  TAttributeList attributes;
  With(With(With(With(attributes, syMethod, "postal"), syAction, "/cgi/find"), syTarget, "_top"), syEnctype,
       "text/plain");
  ThtmlForm* form = ThtmlForm::Create(&list, &attributes);
  EXPECT_EQ(form->Method, "post");  // as written, cut to four characters
  EXPECT_EQ(form->Action, "/cgi/find");
  EXPECT_EQ(form->Target, "_top");
  EXPECT_EQ(form->EncType, "text/plain");
  EXPECT_EQ(ThtmlForm::Create(nullptr, &attributes), nullptr);

  ThtmlForm* current = nullptr;
  TAttributeList named;
  With(With(With(With(named, syName, "q"), syId, "Field"), syValue, "abc"), syOnclick, "go()");
  FakeControl* first = NewFormControl<FakeControl>(&list, &named, current);
  ASSERT_NE(current, nullptr);
  EXPECT_NE(current, form);
  EXPECT_EQ(current->Method, "Get");
  EXPECT_EQ(current->Action, "");
  EXPECT_EQ(first->Form, current);
  EXPECT_EQ(first->Value, "abc");
  EXPECT_EQ(first->ClickText, "go()");
  EXPECT_EQ(first->Align, ABottom);
  EXPECT_EQ(list.IDNames->Find("q"), first);
  EXPECT_EQ(list.IDNames->Find("field"), first);
  // The next control joins the same implicit form.
  FakeControl* second = NewFormControl<FakeControl>(&list, nullptr, current);
  EXPECT_EQ(second->Form, current);
  EXPECT_EQ(list.Forms.size(), 2u);
  EXPECT_EQ(current->FormControls.size(), 2u);
  EXPECT_EQ(*list.FormControls, (std::vector<TFormControlObj*>{first, second}));
  current->ResetAll();
  EXPECT_EQ(first->Restored + second->Restored, 2);
}

TEST(FormTest, FormDataIsSavedPerFormAndRestoredByNameUntilAFormFails) {
  TSectionList list;
  EXPECT_EQ(list.GetFormData(), nullptr);

  ThtmlForm* current = nullptr;
  TAttributeList q, box;
  With(q, syName, "q");
  With(box, syName, "Box");
  FakeControl* text = NewFormControl<FakeControl>(&list, &q, current);
  text->Items = {"q=abc"};
  FakeControl* list2 = NewFormControl<FakeControl>(&list, &box, current);
  list2->Items = {"Box=1", "", "Box=3"};  // an empty item contributes nothing
  current = nullptr;
  FakeControl* other = NewFormControl<FakeControl>(&list, &q, current);
  other->Items = {"q=second form"};

  const std::unique_ptr<TFormData> data = list.GetFormData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(*data, (TFormData{{"q=abc", "Box=1", "Box=3"}, {"q=second form"}}));

  // Names match ignoring case; every control counts its own values.
  list.SetFormData({{"BOX=7", "q=x", "noequals", "box=8=9"}, {"q=y"}});
  EXPECT_EQ(text->Log, "clear;0:x;");
  EXPECT_EQ(list2->Log, "clear;0:7;1:8=9;");
  EXPECT_EQ(other->Log, "clear;0:y;");

  // A form that fails ends the restoring: later forms get nothing.
  text->Log = list2->Log = other->Log = "";
  text->FailLoad = true;
  list.SetFormData({{"q=x", "Box=1"}, {"q=y"}});
  EXPECT_EQ(text->Log, "clear;0:x;");
  EXPECT_EQ(list2->Log, "");
  EXPECT_EQ(other->Log, "");
  // Extra entries without a form are ignored.
  text->FailLoad = false;
  list.SetFormData({{}, {}, {"q=z"}});
}

TEST(FormTest, AfterAScrollPaintingHidesTheControlsItDidNotReachUnlessOneHasTheFocus) {
  TSectionList list;
  ThtmlForm* current = nullptr;
  FakeControl* painted = NewFormControl<FakeControl>(&list, nullptr, current);
  FakeControl* away = NewFormControl<FakeControl>(&list, nullptr, current);
  FakeControl* windowless = NewFormControl<FakeControl>(&list, nullptr, current, false);
  RecordingHtmlCanvas canvas;
  int maxWidth = 0, docIndex = 0;
  list.DoLayout(canvas, 0, 200, 300, maxWidth, docIndex);
  EXPECT_EQ(painted->Fitted, 1);  // every layout sizes the controls first
  EXPECT_EQ(away->WindowState, "hidden");

  // The same offset changes nothing; another one hides everything until
  // painting shows what is in view (here: the first control).
  painted->Shown = away->Shown = true;
  painted->WindowState = away->WindowState = "";
  list.SetYOffset(0);
  EXPECT_TRUE(away->Shown);
  list.SetYOffset(40);
  EXPECT_FALSE(painted->Shown);
  EXPECT_FALSE(away->Shown);
  painted->Shown = true;
  list.PaintCell(canvas, {0, 0, 64, 64}, 6000, 0, 0, 0, 0);
  EXPECT_EQ(away->WindowState, "hidden");
  EXPECT_EQ(painted->WindowState, "");
  EXPECT_EQ(windowless->WindowState, "");
  EXPECT_FALSE(list.YOffsetChanged);

  // A focused control scrolled out of sight keeps the focus: the unpainted
  // controls stay shown far to the left.
  away->Focused = true;
  list.SetYOffset(80);
  list.PaintCell(canvas, {0, 0, 64, 64}, 6000, 0, 0, 0, 0);
  EXPECT_EQ(away->WindowState, "shown at -4000");
  EXPECT_EQ(painted->WindowState, "shown at -4000");
  // No scroll, no change.
  away->WindowState = "";
  list.PaintCell(canvas, {0, 0, 64, 64}, 6000, 0, 0, 0, 0);
  EXPECT_EQ(away->WindowState, "");
}

TEST(FormTest, ClearingFreesTheFormsAndTheirControls) {
  int alive = 0;  // outlives the list, which frees the controls into it
  TSectionList list;
  ThtmlForm* current = nullptr;
  NewFormControl<FakeControl>(&list, nullptr, current, true, &alive);
  NewFormControl<FakeControl>(&list, nullptr, current, true, &alive);
  EXPECT_EQ(alive, 2);
  // The parser starts the body's controls afresh; the forms keep theirs.
  list.ClearControlLists();
  EXPECT_TRUE(list.FormControls->empty());
  EXPECT_EQ(alive, 2);
  list.Clear();
  EXPECT_EQ(alive, 0);
  EXPECT_TRUE(list.Forms.empty());
  EXPECT_EQ(list.GetFormData(), nullptr);

  // A print copy has no control list and leaves windows alone.
  NewFormControl<FakeControl>(&list, nullptr, current = nullptr, true, &alive);
  TSectionList copy(list, true);
  EXPECT_EQ(copy.FormControls, nullptr);
  EXPECT_TRUE(copy.Forms.empty());
  copy.ShowFocusedControl();
}

TEST(FormControlTest, SizeTextsOfOneLineEdits) {
  struct Case {
    std::string text;
    int number;
    int size;
  };
  const Case cases[] = {{"20,1", 0, 20}, {"8 2", 0, 8}, {"abc, 1", 0, 20}, {"12", 12, 12},
                        {",5", 0, 15},   {"", 0, 15},
                        // A size that is no width at all takes the default for a bad text.
                        {"-4", -4, 20},  {"0", 0, 20}};
  for (const Case& k : cases) EXPECT_EQ(EditSizeFromText(k.text, k.number), k.size) << k.text;
}

// A document whose submissions are kept, each list as it came.
struct Submissions {
  TSectionList list;
  std::vector<std::vector<std::string>> lists;
  std::vector<std::string> heads;
  Submissions() {
    list.SubmitForm = [this](const std::string& action, const std::string& target, const std::string& encType,
                             const std::string& method, std::vector<std::string> results) {
      heads.push_back(method + " " + action + " " + target + " " + encType);
      lists.push_back(std::move(results));
    };
  }
};

TEST(FormControlTest, ImageInputsSubmitThePointAtTheirPlaceAndHiddenValuesAsTheyAre) {
  Submissions doc;
  TAttributeList formAttributes;
  With(With(formAttributes, syAction, "/find"), syMethod, "POST");
  ThtmlForm* form = ThtmlForm::Create(&doc.list, &formAttributes);
  ThtmlForm* current = form;
  TAttributeList hidden, map, anonymous, after;
  With(With(hidden, syName, "h"), syValue, "1 & 2");
  With(map, syName, "map");
  With(With(after, syName, "z"), syValue, "last");
  NewFormControl<THiddenFormControlObj>(&doc.list, &hidden, 0, current);
  auto* image = NewFormControl<TImageFormControlObj>(&doc.list, &map, 1, current);
  auto* plain = NewFormControl<TImageFormControlObj>(&doc.list, &anonymous, 2, current);
  NewFormControl<THiddenFormControlObj>(&doc.list, &after, 3, current);
  EXPECT_EQ(image->ClickX, -1);

  image->HitX = 12;
  image->HitY = 34;
  image->ImageClicked();
  plain->HitX = 5;
  plain->HitY = 6;
  plain->ImageClicked();
  ASSERT_EQ(doc.lists.size(), 2u);
  // Values go as they are, with nothing encoded.
  EXPECT_EQ(doc.lists[0], (std::vector<std::string>{"h=1 & 2", "map.x=12", "map.y=34", "z=last"}));
  EXPECT_EQ(doc.lists[1], (std::vector<std::string>{"h=1 & 2", "x=5", "y=6", "z=last"}));
  EXPECT_EQ(doc.heads[0], "POST /find  ");
  // The click is used up by the submission.
  EXPECT_EQ(image->ClickX, -1);
  EXPECT_EQ(form->SaveValues(), (std::vector<std::string>{"h=1 & 2", "z=last"}));
}

TEST(FormControlTest, ASubmissionWithoutAHandlerDoesNothingAndTheFormKeepsNoList) {
  Submissions doc;
  ThtmlForm* current = nullptr;
  TAttributeList hidden;
  With(With(hidden, syName, "a"), syValue, "b");
  NewFormControl<THiddenFormControlObj>(&doc.list, &hidden, 0, current);
  current->Submit("go=Search");
  current->Submit("");
  ASSERT_EQ(doc.lists.size(), 2u);
  EXPECT_EQ(doc.lists[0], (std::vector<std::string>{"a=b", "go=Search"}));
  // Each submission hands over a list of its own: the first is untouched
  // by the second, and the form holds neither.
  EXPECT_EQ(doc.lists[1], (std::vector<std::string>{"a=b"}));
  EXPECT_EQ(doc.heads[0], "Get   ");

  doc.list.SubmitForm = nullptr;
  current->Submit("go=Search");
  EXPECT_EQ(doc.lists.size(), 2u);
}

TEST(FormControlTest, TheControlListOfASectionFindsControlsByCharacter) {
  TSectionList list;
  ThtmlForm* current = nullptr;
  TFormControlList controls;
  EXPECT_EQ(controls.DistanceToNext(0), 9999);
  auto* first = NewFormControl<THiddenFormControlObj>(&list, nullptr, 3, current);
  auto* second = NewFormControl<THiddenFormControlObj>(&list, nullptr, 9, current);
  controls.Add(first);
  controls.Add(second);
  EXPECT_EQ(controls.FindAt(9), second);
  EXPECT_EQ(controls.FindAt(4), nullptr);
  EXPECT_EQ(controls.DistanceToNext(4), 5);
  EXPECT_EQ(controls.DistanceToNext(3), 0);
  EXPECT_EQ(controls.DistanceToNext(10), 9999);
  ItemAlign align = ANone;
  int left = 0, right = 0;
  EXPECT_EQ(controls.HeightAt(3, align), -1);  // no window control
  EXPECT_EQ(controls.WidthAt(3, left, right), -1);
  controls.ShiftAfterDelete(5);
  EXPECT_EQ(first->CharIndex, 3);
  EXPECT_EQ(second->CharIndex, 8);
}

TEST(FormControlTest, StylesGiveMarginsSizesAndAlignment) {
  Cascade c;
  c.Rules("input { margin-left: 7px; margin-right: 10%; width: 80px; height: -5px; vertical-align: middle }");
  TSectionList list;
  ThtmlForm* current = nullptr;
  auto* control = NewFormControl<THiddenFormControlObj>(&list, nullptr, 0, current);
  control->SpaceLeft = 1;
  control->ApplyProperties(c.Open("input"));
  EXPECT_EQ(control->SpaceLeft, 7);
  EXPECT_EQ(control->SpaceRight, 20);  // of 200
  EXPECT_EQ(control->SpecWidth, 80);
  EXPECT_EQ(control->SpecHeight, 0);  // not positive: skipped
  EXPECT_EQ(control->Align, AMiddle);
  c.Close();

  // Without margins in the style the control keeps its own.
  auto* plain = NewFormControl<THiddenFormControlObj>(&list, nullptr, 1, current);
  plain->SpaceRight = 4;
  plain->ApplyProperties(c.Open("p"));
  EXPECT_EQ(plain->SpaceRight, 4);
  EXPECT_EQ(plain->Align, ABottom);
}

}  // namespace
}  // namespace qx::html
