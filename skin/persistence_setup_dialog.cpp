#include "skin/persistence_setup_dialog.h"

#include "platform/core/text.h"

namespace qx {

namespace {

constexpr int kEditorTop = 20;

const char* const kColorNames[] = {"clBlack", "clMaroon", "clGreen", "clOlive", "clNavy", "clPurple", "clTeal", "clGray",
                                   "clSilver", "clRed", "clLime", "clYellow", "clBlue", "clFuchsia", "clAqua", "clWhite"};

}  // namespace

ToxPersistEdit::ToxPersistEdit(ToxPersist& persist) : persist_(persist) {
  setObjectName("oxPersistEdit");
  SetCaption(persist.SetupDialogCaption());
  SetBorderStyle(bsSingle);
  SetClientSize(458, 324);
  QWidget* c = Client();
  LabelProperties = new TLabel(c, "&Properties");
  LabelProperties->SetBounds(8, 8, 200, 14);
  lbValues = new TListBox(c);
  lbValues->setObjectName("lbValues");
  lbValues->SetBounds(8, 24, 200, 256);
  LabelSettings = new TLabel(c, "&Settings");
  LabelSettings->SetBounds(216, 8, 200, 14);
  Panel1 = new TPanel(c);
  Panel1->SetBounds(216, 24, 234, 256);
  Label1 = new TLabel(Panel1);
  Label1->SetBounds(8, 4, 218, 14);
  lblDescription = new TLabel(Panel1);
  lblDescription->setWordWrap(true);
  Edit1 = new TEdit(Panel1);
  ComboBox1 = new TComboBox(Panel1, csDropDown);
  ListBox1 = new TListBox(Panel1);
  ListBox1->SetMultiSelect(true);
  Memo1 = new TMemo(Panel1);
  StatusValue = new TEdit(Panel1);
  StatusValue->setReadOnly(true);
  StatusValue->SetBounds(8, 228, 218, 20);
  OKButton = new TButton(c, "&OK");
  OKButton->SetBounds(216, 290, 75, 25);
  CancelButton = new TButton(c, "Cancel");
  CancelButton->SetBounds(296, 290, 75, 25);
  CancelButton->ModalResult = mrCancel;
  ApplyButton = new TButton(c, "&Apply");
  ApplyButton->SetBounds(376, 290, 75, 25);
  ApplyButton->SetEnabled(false);

  for (QWidget* e : std::initializer_list<QWidget*>{Edit1, ComboBox1, ListBox1, Memo1}) {
    e->setGeometry(8, kEditorTop, 218, e == Edit1 || e == ComboBox1 ? 20 : 120);
    e->hide();
  }
  for (int i = 0; i < persist.Items.Count(); ++i)
    if (GetItemField(persist.Items[i], 7) == "1") {
      lines_.push_back(persist.Items[i]);
      lbValues->Add(GetItemField(persist.Items[i], 3));
    }
  persist.SaveToStore(scratch_, true);

  lbValues->OnClick = [this] { SelectLine(lbValues->ItemIndex()); };
  Edit1->OnChange = [this] { Changed(Edit1->Text()); };
  ComboBox1->OnChange = [this] { Changed(ComboBox1->Text()); };
  ListBox1->OnClick = [this] {
    std::string text = "[";
    for (int i = 0; i < ListBox1->Count(); ++i)
      if (ListBox1->Selected(i)) text += (text.size() > 1 ? "," : "") + ListBox1->Item(i);
    Changed(text + "]");
  };
  Memo1->OnChange = [this] {
    if (loading_ || !item_.prop || !item_.prop->GetObj) return;
    TPersistent* obj = item_.prop->GetObj(*item_.object);
    // A temporary copy carries the new lines into a blob.
    TPersistentStrings copy(obj ? obj->ClassName() : "TStringList");
    for (const std::string& l : Memo1->Lines()) copy.Lines.Add(l);
    const std::string blob = WriteObjectBlob(&copy);
    scratch_.WriteBinaryData(item_.valueName, blob.data(), blob.size());
    StatusValue->SetText("(" + copy.ClassName() + ")");
    ApplyButton->SetEnabled(true);
  };
  ApplyButton->OnClick = [this] { ApplyValues(); };
  OKButton->OnClick = [this] {
    ApplyValues();
    SetModalResult(mrOk);
  };
}

void ToxPersistEdit::ResetEditors() {
  loading_ = true;
  for (QWidget* e : std::initializer_list<QWidget*>{Edit1, ComboBox1, ListBox1, Memo1}) e->hide();
  Edit1->SetText("");
  ComboBox1->Clear();
  ListBox1->Clear();
  Memo1->Clear();
  StatusValue->SetText("");
  Label1->SetCaption("");
  loading_ = false;
}

void ToxPersistEdit::ShowEditor(QWidget* editor) {
  editor->show();
  // The description goes 8 pixels below the editor.
  lblDescription->setGeometry(8, editor->geometry().bottom() + 9, 218, 40);
}

void ToxPersistEdit::SelectLine(int index) {
  ResetEditors();
  item_ = {};
  if (index < 0 || index >= static_cast<int>(lines_.size())) return;
  const std::string& line = lines_[static_cast<std::size_t>(index)];
  lblDescription->SetCaption(GetItemField(line, 8));
  if (!persist_.ResolveItem(line, item_)) return;
  loading_ = true;
  const std::string stored = scratch_.ReadString(item_.valueName);
  StatusValue->SetText(stored);
  if (item_.prop) {
    const TTypeInfo& type = item_.prop->Type;
    switch (type.Kind) {
      case TTypeKind::Integer:
        Label1->SetCaption("integer");
        if (SameText(type.Name, "TColor")) {
          for (const char* n : kColorNames) ComboBox1->Add(n);
          ComboBox1->SetText(stored);
          ShowEditor(ComboBox1);
        } else {
          Edit1->SetText(stored);
          ShowEditor(Edit1);
        }
        break;
      case TTypeKind::Enumeration:
        Label1->SetCaption("enum");
        ComboBox1->SetItems(type.Names);
        ComboBox1->SetText(stored);
        ShowEditor(ComboBox1);
        break;
      case TTypeKind::String:
      case TTypeKind::Char:
        Label1->SetCaption("string");
        Edit1->SetText(stored);
        ShowEditor(Edit1);
        break;
      case TTypeKind::Set: {
        Label1->SetCaption("set");
        ListBox1->SetItems(type.Names);
        const std::string inner = stored.size() >= 2 ? stored.substr(1, stored.size() - 2) : std::string();
        for (int i = 0; i < ListBox1->Count(); ++i)
          for (int k = 0; !GetItemField(inner, k, ',').empty(); ++k)
            if (SameText(GetItemField(inner, k, ','), ListBox1->Item(i))) ListBox1->SetSelected(i, true);
        ShowEditor(ListBox1);
        break;
      }
      case TTypeKind::Class:
        if (ToxPersist::IsBlobProperty(*item_.prop)) {
          TPersistent* obj = item_.prop->GetObj ? item_.prop->GetObj(*item_.object) : nullptr;
          const std::string cls = obj ? obj->ClassName() : type.ClassName;
          Label1->SetCaption(cls);
          StatusValue->SetText("(" + cls + ")");
          if (auto* strings = dynamic_cast<TPersistentStrings*>(obj)) {
            TPersistentStrings copy(strings->ClassName());
            const ToxRegFile::Value* v = scratch_.FindValue(item_.valueName);
            if (v) ReadObjectBlob(copy, v->Data);
            for (int i = 0; i < copy.Lines.Count(); ++i) Memo1->Add(copy.Lines[i]);
            ShowEditor(Memo1);
          }
        } else {
          Label1->SetCaption("component");
          if (TComponent* owner = persist_.Owner())
            for (int i = 0; i < owner->ComponentCount(); ++i)
              if (ObjectInheritsFrom(*owner->Components(i), type.ClassName)) ComboBox1->Add(owner->Components(i)->Name());
          ComboBox1->SetText(stored);
          ShowEditor(ComboBox1);
        }
        break;
      default: break;
    }
  } else if (item_.parent) {
    Label1->SetCaption("TWinControl");
    if (TComponent* owner = persist_.Owner())
      for (int i = 0; i < owner->ComponentCount(); ++i)
        if (dynamic_cast<TWinControl*>(owner->Components(i))) ComboBox1->Add(owner->Components(i)->Name());
    ComboBox1->SetText(stored);
    ShowEditor(ComboBox1);
  } else {
    Label1->SetCaption("Bounds = (left; top; width; height)");
    Edit1->SetText(stored);
    ShowEditor(Edit1);
  }
  loading_ = false;
}

void ToxPersistEdit::Changed(const std::string& text) {
  if (loading_ || item_.valueName.empty()) return;
  scratch_.WriteString(item_.valueName, text);
  StatusValue->SetText(text);
  ApplyButton->SetEnabled(true);
}

void ToxPersistEdit::ApplyValues() {
  persist_.LoadFromStore(scratch_, true);
  ApplyButton->SetEnabled(false);
}

bool ShowPersistSetupDialog(ToxPersist& persist) {
  ToxPersistEdit dialog(persist);
  return dialog.ShowModal() == mrOk;
}

}  // namespace qx
