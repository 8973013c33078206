// The persistence setup dialog as the first window a program shows: a form
// with one offered value opens the dialog at once, and the program ends with
// the dialog, printing how it ended.
#include <cstdio>

#include "platform/core/published_properties.h"
#include "platform/ui/application.h"
#include "skin/persistence_window_hooks.h"
#include "skin/property_persistence.h"

int main(int argc, char** argv) {
  qx::TApplication app(argc, argv);
  qx::RegisterBasicClasses();
  qx::InstallPersistenceWindowHooks();
  qx::TCustomForm form{nullptr};
  form.SetName("ProbeForm");
  form.Caption = "Favourites";
  auto* persist = new qx::ToxPersist(&form);
  persist->SetName("oxPersist1");
  persist->Items.Add("(TForm);Caption;105;Title;;;0;1;The window's title");
  const bool ok = persist->ShowSetupDialog();
  std::printf("setup dialog ended: %s\n", ok ? "OK" : "cancelled");
  return 0;
}
