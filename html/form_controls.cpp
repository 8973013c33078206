#include "html/form_controls.h"

#include "html/section_list.h"
#include "platform/core/text.h"

namespace qx::html {

namespace {

std::string AttributeText(const TAttributeList* attributes, THtmlSymbol symbol) {
  const TAttribute* a = attributes ? attributes->Find(symbol) : nullptr;
  return a ? a->Text : std::string();
}

}  // namespace

TFormControlObj::TFormControlObj(TSectionList* list, TAttributeList* attributes, int charIndex, ThtmlForm*& currentForm)
    : CharIndex(charIndex), OwnerList(list) {
  if (list && list->FormControls) list->FormControls->push_back(this);
  if (!currentForm) currentForm = ThtmlForm::Create(list, nullptr);
  Form = currentForm;
  Value = AttributeText(attributes, syValue);
  Name = AttributeText(attributes, syName);
  ClickText = AttributeText(attributes, syOnclick);
  if (list && list->IDNames) {
    if (!Name.empty()) list->IDNames->AddObject(Name, this);
    if (attributes) {
      const std::string id = attributes->IdText();
      if (!id.empty()) list->IDNames->AddObject(id, this);
    }
  }
}

ThtmlForm* ThtmlForm::Create(TSectionList* list, const TAttributeList* attributes) {
  if (!list) return nullptr;
  auto form = std::unique_ptr<ThtmlForm>(new ThtmlForm(list));
  if (attributes) {
    if (const TAttribute* m = attributes->Find(syMethod)) form->Method = m->Text.substr(0, 4);
    form->Action = AttributeText(attributes, syAction);
    form->Target = AttributeText(attributes, syTarget);
    form->EncType = AttributeText(attributes, syEnctype);
  }
  ThtmlForm* raw = form.get();
  list->Forms.push_back(std::move(form));
  return raw;
}

void ThtmlForm::AddControl(std::unique_ptr<TFormControlObj> control) {
  if (control) FormControls.push_back(std::move(control));
}

void ThtmlForm::ResetAll() {
  for (const auto& c : FormControls) c->RestoreDefault();
}

std::vector<std::string> ThtmlForm::SaveValues() {
  std::vector<std::string> values;
  for (const auto& c : FormControls) {
    std::string item;
    for (int i = 0; c->SubmissionItem(i, item); ++i)
      if (!item.empty()) values.push_back(item);
  }
  return values;
}

void ThtmlForm::LoadValues(const std::vector<std::string>& values) {
  for (const auto& c : FormControls) {
    c->ClearForLoad();
    int k = 0;
    for (const std::string& entry : values) {
      const std::size_t eq = entry.find('=');
      if (eq == std::string::npos || !SameText(entry.substr(0, eq), c->Name)) continue;
      c->LoadValue(k++, entry.substr(eq + 1));
    }
  }
}

void ThtmlForm::FitControls(THtmlCanvas& canvas) {
  for (const auto& c : FormControls) c->FitSize(canvas);
}

}  // namespace qx::html
