// Tavel Studio For KV710 Lite: the launcher. It takes no arguments.
#include "launcher/start_decision.h"

int main(int argc, char** argv) { return LauncherMain(argc, argv); }
