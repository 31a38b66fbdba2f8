// Tavel Studio For KV710 Lite: the launcher. It takes no arguments.
#include "launcher/start_decision.h"
#include "platform/window/app.h"

int main(int argc, char** argv) {
  platform::CreateApplication(argc, argv);
  int code = UpdaterWinMain();
  platform::DestroyApplication();
  return code;
}
