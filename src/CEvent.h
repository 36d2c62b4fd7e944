#pragma once

#include <quarn/input.h>

// Turns the engine's input records into one virtual call per kind of input:
// keys in the game's key codes, typed characters, text-editing commands,
// mouse and touch positions in display pixels.
class CEvent {
public:
    enum TextEvent {
        TEXT_CONFIRM = 0,
        TEXT_CANCEL = 1,
        TEXT_CLEAR = 2,
        TEXT_BACKSPACE = 3,
        TEXT_DELETE = 4,
        TEXT_LEFT = 5,
        TEXT_RIGHT = 6,
        TEXT_HOME = 7,
        TEXT_END = 8,
    };

    CEvent() = default;
    virtual ~CEvent() = default;

    virtual void OnEvent(const InputEvent *event);
    virtual void OnInputFocus() {}
    virtual void OnInputBlur() {}
    virtual void OnKeyDown(int key) {}
    virtual void OnKeyUp(int key) {}
    virtual void OnTextInput(int ch) {}
    virtual void OnTextEvent(TextEvent event) {}
    virtual void OnMouseMove(int x, int y, int dx, int dy, bool left, bool right, bool middle) {}
    virtual void OnMouseWheel(bool up, bool down) {}
    virtual void OnLButtonDown(int x, int y) {}
    virtual void OnLButtonUp(int x, int y) {}
    virtual void OnRButtonDown(int x, int y) {}
    virtual void OnRButtonUp(int x, int y) {}
    virtual void OnMButtonDown(int x, int y) {}
    virtual void OnMButtonUp(int x, int y) {}
    virtual void OnTouchDown(int id, int x, int y) {}
    virtual void OnTouchMove(int id, int x, int y, int initialX, int initialY) {}
    virtual void OnTouchUp(int id, int x, int y, int initialX, int initialY) {}
    virtual void OnTouchCancel(int id, int x, int y, int initialX, int initialY) {}
    virtual void OnRequestExit() {}
    virtual void OnExit() {}
    virtual void OnWindowResize(int width, int height) {}
    virtual void OnLanguageChange() {}

    static bool IsKeyboardPresent();
    static bool GetShiftState();
    static bool GetCtrlState();
    static bool IsTouchActive(int id);

    // The timestamp of the last event dispatched.
    static double lastEventTime;
    // The display position of the last mouse movement; -1 before the first.
    static int mouseX;
    static int mouseY;
};

// The game key code (SDLKey) of an engine key code; 0 for codes outside the
// engine's range and for keys the game does not know.
int TranslateQuarnKey(int key);
