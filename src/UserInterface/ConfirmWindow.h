#pragma once

#include "UserInterface/FocusWindow.h"
#include "UserInterface/TextButton.h"
#include "Utilities/DrawTypes.h"
#include "Utilities/TextLibrary.h"

// The yes/no dialog: a question over two framed text buttons, sized to its
// texts and usually centred on the screen.  The owner opens it, routes input
// to it while it is open and reads GetResult once it has closed.
class ConfirmWindow : public FocusWindow {
public:
    ConfirmWindow();
    ~ConfirmWindow() override;
    ConfirmWindow(const ConfirmWindow &) = delete;
    ConfirmWindow &operator=(const ConfirmWindow &) = delete;

    // An empty label stands for the dialog's own ("confirm_yes",
    // "confirm_no").
    void SetText(const TextString &text_, int minWidth_, bool autoCenter_, const TextString &yesText_,
                 const TextString &noText_);
    // Sizes the dialog to its texts, centres it when asked, places and resets
    // the buttons.
    void Open() override;
    void Close() override;
    // Closed, only the position is stored; the buttons are placed on opening.
    void SetPosition(Point p) override;
    void OnRender() override;
    void MouseMove(int mX, int mY) override;
    // A click on a button answers and closes; any other click does nothing.
    void MouseClick(int mX, int mY) override;
    void OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY) override;
    bool GetResult() const { return result; }

    void UpdateSize();
    void UpdateButtonPosition();

    TextString text;
    int textHeight = 0;
    int minWidth = 0;
    int windowWidth = 0;
    TextString yesText;
    TextString noText;
    bool autoCenter = false;
    GL_Texture *windowImage = nullptr;
    // Rebuilt after every move: the button band frames each button.
    GL_Primitive *window = nullptr;
    TextButton yesButton;
    TextButton noButton;
    // True for yes; false until answered.
    bool result = false;

private:
    void DropBackground();
    void BuildBackground();
};
