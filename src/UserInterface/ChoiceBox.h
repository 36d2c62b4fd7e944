#pragma once

#include "Gameplay/World/LocationEvent.h"
#include "UserInterface/FocusWindow.h"
#include "Utilities/DrawTypes.h"
#include "Utilities/Globals.h"
#include "Utilities/Point.h"

#include <memory>
#include <string>
#include <vector>

class WindowFrame;

// One choice of a dialog: its kind, its text in the current language, and
// what picking it gives or costs.
struct ChoiceText {
    enum {
        CHOICE_NORMAL = 0,
        CHOICE_INVALID = 1,  // shown but cannot be picked
        CHOICE_SPECIAL = 2,  // shown in blue
    };

    int type = CHOICE_NORMAL;
    std::string text;
    ResourceEvent rewards;
};

// The measured layout of a reward summary; all zero when there is nothing to
// show.  The rows hold (width, height).
struct ResourceBoxDesc {
    int w = 0;
    int h = 0;
    Point row1 = Point(0, 0);
    Point row2 = Point(0, 0);
};

// The modal dialog of a text and numbered choices that reports which one the
// player picked: beacon events with their reward summaries, and the plain
// message and question boxes of the other screens.  Two lists of choices
// make the two-column layout of the options screen.
class ChoiceBox : public FocusWindow {
public:
    ChoiceBox();
    ~ChoiceBox() override;
    ChoiceBox(const ChoiceBox &) = delete;
    ChoiceBox &operator=(const ChoiceBox &) = delete;

    // Opens the dialog unless the text is empty; an empty first list gets the
    // one choice "continue".
    void SetChoices(const std::string &text, std::vector<ChoiceText> first, std::vector<ChoiceText> second = {});
    void SetEventReward(const ResourceEvent &reward);
    void UpdateMainText(const std::string &text);
    // The picked choice, reported once: a pick closes the dialog.  -1 for none.
    int GetChoice();
    int GetPotentialChoice() const { return potentialChoice; }

    void SetOpen(bool open) override;
    void Close() override;
    void OnInit();
    void IncreaseFont();
    void DecreaseFont();

    void OnRender() override;
    void MouseMove(int mX, int mY) override;
    void MouseClick(int mX, int mY) override;
    void OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY) override;
    // Every key is taken once keys are enabled; a digit picks a valid choice.
    bool KeyDown(SDLKey sym) override;

    // Reward summaries.  One-row form (twoRow false): the event's own reward
    // under the text, with its status line, centred on x.  Two-row form: a
    // choice's reward beside its text, starting at x.
    int RenderResource(const std::string &name, int amount, int x, int y);
    ResourceBoxDesc RenderResources(const ResourceEvent &event, int x, int y, bool twoRow, ResourceBoxDesc layout);
    // The same layout drawn invisibly, so that measuring cannot disagree with drawing.
    ResourceBoxDesc MeasureResources(const ResourceEvent &event, bool twoRow);
    // The box and its summary, y being the box's vertical centre.
    ResourceBoxDesc PrintResourceBox(const ResourceEvent &event, int x, int y, GL_Color outline, bool twoRow);

    GL_Texture *textBox = nullptr;
    std::unique_ptr<WindowFrame> box;
    std::string mainText;
    std::vector<ChoiceText> choices;
    unsigned int columnSize = 100;
    // Where each choice was last drawn: the hit areas for mouse and touch.
    std::vector<Globals::Rect> choiceBoxes;
    int potentialChoice = -1;
    int selectedChoice = -1;
    int fontSize = 12;
    // False: the dialog stands 150 pixels left of its usual place.
    bool centered = true;
    int gap_size = 30;
    // Game-speed seconds since the dialog opened.
    float openTime = 0.0f;
    ResourceEvent rewards;
    // The colour of the choice being drawn, 0 to 1 per channel.
    GL_Color currentTextColor = GL_Color(1.0f, 1.0f, 1.0f, 1.0f);
    // After a draw, y is the bottom of the last choice.
    Pointf lastChoice = Pointf(0.0f, 0.0f);

private:
    bool TwoColumns() const { return columnSize < choices.size(); }
    void BuildFrame();
};
