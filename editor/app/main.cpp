// TAVEL_KV710LITE: the editor, started by the launcher with the unit's
// device path as its argument.
#include "editor/editor_main.h"

int main(int argc, char** argv) { return EditorMain(argc, argv); }
