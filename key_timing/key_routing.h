// Where keys go while a test runs: to the test, or to a window of this
// program that takes them. On a bench the Key timing window is in front most
// of the time; its keys are test keys like the keyboard window's, and press
// none of its buttons. Keys go to a window of the program only while a
// control that takes text has the focus there (the Unit box, the threshold
// box), or while a modal box or dialog of the program is up (a message box,
// a file dialog with its file name, About). Portable.
#pragma once

namespace keyboard_tester {

// The window in front, as the program's windows see it from their
// activation messages.
enum class WindowInFront {
    kOther,     // another program's window, or none
    kKeyboard,  // the keyboard window
    kTool,      // a modeless window of the program: Key timing
    kModal,     // a modal box or dialog of the program
};

class KeyRouting {
public:
    void SetFront(WindowInFront front) { front_ = front; }
    // A control that takes text got (true) or lost the focus in the tool window.
    void SetTextFocus(bool textFocus) { textFocus_ = textFocus; }
    // Whether keys go to the window in front instead of the test.
    bool KeysToWindow() const {
        return front_ == WindowInFront::kModal || (front_ == WindowInFront::kTool && textFocus_);
    }

private:
    WindowInFront front_ = WindowInFront::kKeyboard;
    bool textFocus_ = false;
};

}  // namespace keyboard_tester
