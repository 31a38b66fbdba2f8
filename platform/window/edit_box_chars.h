#pragma once
// The characters typed into the edit box, one by one, before the box
// takes them.

namespace platform {

// Every key press that types text reaches the handler with the first
// character it types (carriage return for Enter, backspace, tab ...)
// before the box sees it; true swallows the key. Null: none.
void SetEditBoxCharHandler(bool (*handler)(char16_t ch));

}  // namespace platform
