#pragma once
// Connects the property persistence to the window layer: its restore is
// queued on the application's message loop, and a value that fails to
// restore shows the message box "except".

namespace qx {

void InstallPersistenceWindowHooks();

}  // namespace qx
