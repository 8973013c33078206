// The program's entry: the application object, the start-up, the windows
// that live for the whole run, and the message loop.

#include <string>
#include <vector>

#include "platform/core/paths.h"
#include "platform/ui/application.h"
#include "shell/startup/program_start.h"

int main(int argc, char** argv) {
  qx::TApplication app(argc, argv);
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
  // A copy refused at start-up (another one runs) makes no windows.
  if (!qx::shell::StartProgram(qx::ProgramFileName(), words)) return 0;
  return app.Run();
}
