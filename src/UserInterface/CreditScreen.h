#pragma once

#include <string>
#include <vector>

struct GL_Texture;

// The credits roll: fixed sections of named texts, the lines of
// "data/credits.txt" in three columns, then the closing lines, scrolling up
// over a dark nebula.  After a victory it first thanks the ship and its crew
// and fades in.  Its host calls Start, then OnRender every frame until Done;
// the host also ends it early on a key.
class CreditScreen {
public:
    CreditScreen();

    // Loads the credits file and rewinds the roll.  An empty ship name is the
    // title screen's roll: no thanks section, moving at once.
    void Start(const std::string &shipName, const std::vector<std::string> &crewNames);
    // Advances the roll by one frame and draws it.
    void OnRender();
    // The last closing line has left the top of the screen.
    bool Done();
    // The roll cannot be clicked away.
    void MouseClick(int mX, int mY);
    void MouseUp(int mX, int mY);

    // The lines of the credits text: split at LF, a CR ending a line dropped,
    // no entry after a final LF.
    static std::vector<std::string> SplitLines(const std::string &text);
    // The names joined with the translated comma and "and" texts.
    static std::string JoinCrew(const std::vector<std::string> &names);

    // Added to every row's y; 0 or -70 at the start, then decreasing.
    float scroll = 0.0f;
    float scrollSpeed = 1.0f;
    std::string shipName;
    std::string crewString;
    // Seconds of game time left standing still; the roll moves below 0.
    float pausing = 0.0f;
    GL_Texture *bg = nullptr;
    std::vector<std::string> creditNames;
    // The first credits line on screen in the last drawn frame: the roll
    // only moves up, so no earlier line can come back.
    int lastValidCredit = 0;

private:
    // Opacity of the texts (and the background) this frame.
    float UpdateTime();
    void DrawRows();
    // Draws the file's lines that are on screen; false when a line below
    // the screen was still to come, so the closing rows are out of sight.
    bool DrawFileLines();
};
