/*
 * Runs the modal dialog from opening to pick, and holds the draw queue its choices and summaries
 * go through. SetChoices stores the text and joins both lists, OnRender lays the choices out and
 * records their rectangles in choiceBoxes, and mouse, touch and key input turn a position or digit
 * into selectedChoice, which GetChoice hands over once, closing the dialog. Mouse and touch test
 * the rectangles of the last draw, so a dialog must be rendered before it can be hit. While a
 * choice_draws::Group is open, draws are stored with their colour and text box and replayed sorted
 * at its end.
 */
#include "UserInterface/ChoiceBox.h"

#include "UserInterface/ChoiceBoxDraws.h"
#include "UserInterface/MouseControl.h"
#include "UserInterface/WindowFrame.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Utilities/TextFit.h"
#include "Utilities/TextLibrary.h"
#include "Utilities/freetype.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

const GL_Color WHITE(1.0f, 1.0f, 1.0f, 1.0f);
const GL_Color INVALID_COLOR(150.0f / 255.0f, 150.0f / 255.0f, 150.0f / 255.0f, 1.0f);
const GL_Color HOVER_COLOR(243.0f / 255.0f, 255.0f / 255.0f, 80.0f / 255.0f, 1.0f);
const GL_Color SPECIAL_COLOR(0.0f, 195.0f / 255.0f, 255.0f / 255.0f, 1.0f);

// Wrap width in pixels for the main text and for a choice without a reward; a reward beside a
// choice can narrow that choice's line.
const int TEXT_WIDTH = 565;
// Clicks and keys wait this long after opening with the cautious key setting.
const float INPUT_DELAY = 0.3f;

// Brings the three colour channels from a 0..255 scale down to 0..1 for GL_SetColor; alpha passes
// through unchanged.
GL_Color Unit(GL_Color color)
{
    return GL_Color(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a);
}

// Edges belong to the rectangle.
bool Covers(const Globals::Rect &r, int x, int y)
{
    return x >= r.x && x <= r.x + r.w && y >= r.y && y <= r.y + r.h;
}

// Applies to dialogKeys 2 alone. OnRender adds 0.0625 times the speed factor per draw, so at a
// factor of 1 the fifth draw (0.3125) ends the wait.
bool InputDelayed(float openTime)
{
    return Settings::settings.dialogKeys == 2 && openTime < INPUT_DELAY;
}

}  // namespace

ChoiceBox::ChoiceBox() = default;
ChoiceBox::~ChoiceBox() = default;

// Call SetEventReward after this, not before: the goods are zeroed at the end. An empty text
// stores the choices but leaves bOpen as it was.
void ChoiceBox::SetChoices(const std::string &text, std::vector<ChoiceText> first, std::vector<ChoiceText> second)
{
    if (first.empty()) {
        ChoiceText proceed;
        proceed.text = Globals::Library.GetText("continue");
        first.push_back(std::move(proceed));
    }
    potentialChoice = -1;
    mainText = text;
    choices = std::move(first);
    // Taken after "continue" may have been added and before the second list joins: lists of 5 and
    // 3 give 5 of 8, which TwoColumns reads as two columns, while without a second list both sizes
    // are equal.
    columnSize = static_cast<unsigned int>(choices.size());
    choices.insert(choices.end(), std::make_move_iterator(second.begin()), std::make_move_iterator(second.end()));
    selectedChoice = -1;
    // Old rectangles would let the pointer hit the new choices at the old places; with none,
    // nothing can be hit until OnRender refills them.
    choiceBoxes.clear();
    // Replacing the choices of a dialog that is already open does not restart the input delay.
    if (!bOpen) openTime = 0.0f;
    if (!mainText.empty()) bOpen = true;
    // The goods of the last event go; its status effects stay until the next
    // SetEventReward.
    rewards.missiles = 0;
    rewards.fuel = 0;
    rewards.drones = 0;
    rewards.scrap = 0;
    rewards.crew = 0;
    rewards.weapon = nullptr;
    rewards.drone = nullptr;
}

void ChoiceBox::SetEventReward(const ResourceEvent &reward)
{
    rewards = reward;
}

void ChoiceBox::UpdateMainText(const std::string &text)
{
    mainText = text;
}

// Copies the pick first because Close resets selectedChoice to -1. Polling with nothing picked
// returns -1 and leaves the dialog open.
int ChoiceBox::GetChoice()
{
    const int choice = selectedChoice;
    if (choice != -1) {
        Close();
        selectedChoice = -1;
    }
    return choice;
}

void ChoiceBox::SetOpen(bool open)
{
    if (open) {
        bOpen = true;
    } else {
        Close();
    }
}

void ChoiceBox::Close()
{
    FocusWindow::Close();
    selectedChoice = -1;
}

void ChoiceBox::OnInit() {}

// Size 11 is stepped over: the steps are 9, 10, 12, 13, and in Japanese 9, 12, 13. At 13 nothing
// changes.
void ChoiceBox::IncreaseFont()
{
    if (fontSize == 10 || (fontSize == 9 && Globals::Library.IsLanguage("ja"))) {
        fontSize = 12;
    } else if (fontSize <= 12) {
        ++fontSize;
    }
}

// Walks the same steps downwards, from 12 to 10, or to 9 in Japanese; 9 is the floor.
void ChoiceBox::DecreaseFont()
{
    if (fontSize == 12) {
        fontSize = Globals::Library.IsLanguage("ja") ? 9 : 10;
    } else if (fontSize > 9) {
        --fontSize;
    }
}

// The height grows from the tenth choice on: nine need 376 and get the minimum of 377, ten get
// 408. A summary 700 wide gives w = 725 and x = 4 - 123 / 2 = -57, whose middle stays within a few
// pixels of the default frame's 308.
void ChoiceBox::BuildFrame()
{
    int x = 7;
    int w = 602;
    const int h = std::max(377, 32 * static_cast<int>(choices.size()) + 88);
    if (!rewards.GetEmpty(false)) {
        const int m = MeasureResources(rewards, false).w;
        if (m > 602) {
            // Wider, and still centred on the narrow frame.
            w = m + 25;
            x = 4 - (m - 577) / 2;
        }
    }
    box = std::make_unique<WindowFrame>(x, 22, w, h);
}

void ChoiceBox::OnRender()
{
    FocusWindow::OnRender();
    // fontSize is a public field, so it is brought back into range before anything is measured
    // with it.
    fontSize = std::clamp(fontSize, 9, 13);

    const bool twoColumns = TwoColumns();
    Point origin(327, 140);
    if (twoColumns) {
        textBox = ResourceControl::GlobalResources.GetImageId("optionsUI_new.png");
        origin.x -= 100;
    } else {
        origin.y -= 15;
        // Built once: later events do not resize it.
        if (!box) BuildFrame();
    }
    // A closed dialog stops here: openTime stands still and the recorded rectangles are not
    // refreshed.
    if (!bOpen) return;
    openTime += CFPS::FPSControl.GetSpeedFactor() * 0.0625f;
    if (!centered) origin.x -= 150;

    if (twoColumns) {
        ResourceControl::GlobalResources.RenderImage(textBox, origin.x, origin.y, 0, COLOR_WHITE, 1.0f, false);
        CSurface::GL_SetColor(Unit(COLOR_BUTTON_TEXT));
        const std::string tab = Globals::Library.GetText("options_tab");
        const int tabFont = freetype::easy_measureWidth(63, tab) > 144 ? 62 : 63;
        {
            // The image's light strips: dark letters are read only on them.
            const text_fit::Box strip(float(origin.x + 22), float(origin.y + 11), 208.0f, 29.0f);
            freetype::easy_printCenter(tabFont, static_cast<float>(origin.x + 126),
                                       static_cast<float>(origin.y + 11), tab);
        }
        const std::pair<const char *, Point> headings[] = {
            {"options_frame_video", Point(25, 47)},
            {"options_frame_gameplay", Point(423, 47)},
            {"options_frame_audio", Point(186, 294)},
        };
        for (const auto &[id, at] : headings) {
            const text_fit::Box strip(float(origin.x + at.x - 6), float(origin.y + at.y - 4), 190.0f, 24.0f);
            freetype::easy_print(62, static_cast<float>(origin.x + at.x), static_cast<float>(origin.y + at.y),
                                 Globals::Library.GetText(id));
        }
    } else {
        // The frame is the dialog's own box, laid over the page under it.
        const Globals::Rect frame = box->GetRect();
        const text_fit::Box window(float(origin.x + frame.x), float(origin.y + frame.y), float(frame.w),
                                   float(frame.h));
        box->Draw(origin.x, origin.y);
    }
    // Everything else stays in the window: the options image's two upper
    // panels (one per column of rows), or the dialog's frame.
    std::optional<text_fit::Box> inside;
    // Kept as plain numbers next to `inside`, because a group replays its texts later and has to
    // set the box up again from them.
    choice_draws::TextBox insideBox;
    const auto insideColumn = [&](size_t column) {
        inside.reset();
        if (twoColumns) {
            insideBox = {float(origin.x + (column == 0 ? 15 : 413)), float(origin.y + 38),
                         column == 0 ? 392.0f : 404.0f, column == 0 ? 246.0f : 420.0f};
        } else {
            const Globals::Rect frame = box->GetRect();
            insideBox = {float(origin.x + frame.x), float(origin.y + frame.y), float(frame.w), float(frame.h)};
        }
        inside.emplace(insideBox.x, insideBox.y, insideBox.w, insideBox.h);
    };
    insideColumn(0);
    CSurface::GL_SetColor(WHITE);

    Pointf textOrigin(static_cast<float>(origin.x + 25), static_cast<float>(origin.y + 45));
    const float textBottom =
        freetype::easy_printAutoNewlines(fontSize, textOrigin.x, textOrigin.y, TEXT_WIDTH, mainText).y;
    lastChoice.y = textBottom + static_cast<float>(gap_size);
    if (!rewards.GetEmpty(false)) {
        // The event's summary and the choices are grouped apart: a tall
        // summary may reach the first choice.
        choice_draws::Group summary;
        // This group ends with the block, so the summary is painted before the first choice; the
        // 50 pixels added below leave it room.
        summary.SetTextBox(insideBox);
        PrintResourceBox(rewards, static_cast<int>(textOrigin.x) + 277, static_cast<int>(lastChoice.y) + 5, WHITE,
                         false);
        lastChoice.y += 50.0f;
    }
    if (twoColumns) textOrigin.x += 10.0f;
    if (choices.empty()) return;

    // Decided before the loop, since the vector stops being empty after the first push.
    const bool append = choiceBoxes.empty();
    // The rows of a column are grouped: they stack without touching.  A
    // row whose text runs into its summary is drawn on its own, in order.
    std::optional<choice_draws::Group> rows;
    // Resetting ends the old group, which draws what it held. A new one has to come after that, as
    // a Group made while another is open takes no effect.
    const auto group = [&](bool open) {
        rows.reset();
        if (!open) return;
        rows.emplace();
        rows->SetTextBox(insideBox);
    };
    group(true);
    for (size_t i = 0; i < choices.size(); ++i) {
        const ChoiceText &choice = choices[i];
        if (i == columnSize) {
            // insideColumn comes first because the new group copies insideBox. The second column
            // starts at the same height as the first, 400 pixels to the right.
            insideColumn(1);
            group(true);
            textOrigin.x += 400.0f;
            lastChoice.y = textBottom + static_cast<float>(gap_size);
        }
        // The order sets the priority: an invalid choice stays grey under the pointer, and
        // hovering wins over the special colour.
        if (choice.type == ChoiceText::CHOICE_INVALID) {
            currentTextColor = INVALID_COLOR;
        } else if (static_cast<int>(i) == potentialChoice) {
            currentTextColor = HOVER_COLOR;
        } else if (choice.type == ChoiceText::CHOICE_SPECIAL) {
            currentTextColor = SPECIAL_COLOR;
        } else {
            currentTextColor = WHITE;
        }

        std::string line = choice.text;
        if (!twoColumns) {
            const size_t number = i < columnSize ? i + 1 : i + 1 - columnSize;
            line = std::to_string(number) + ". " + line;
        }
        // Measuring is the costly part of a frame: a width asked twice is
        // measured once.
        int measuredWidth = TEXT_WIDTH;
        Pointf measured = freetype::easy_measurePrintLines(fontSize, 0, 0, TEXT_WIDTH, line);
        auto measure = [&](int width) {
            if (width != measuredWidth) {
                measured = freetype::easy_measurePrintLines(fontSize, 0, 0, width, line);
                measuredWidth = width;
            }
            return measured;
        };
        const float tw = measured.x;
        float th = measured.y;
        int textOffset = 10;
        int lineWidth = TEXT_WIDTH;
        Pointf boxSize(0.0f, 0.0f);
        if (!choice.rewards.GetEmpty(true)) {
            lastChoice.y += 10.0f;
            const ResourceBoxDesc reward = MeasureResources(choice.rewards, true);
            int rowWidth;
            // With tw = 400 and reward.w = 200 the two do not fit in 565, so the text wraps at 345
            // and the row is 555 wide. With tw = 300 the line gets 310 and the row 310 + 200 + 10
            // = 520.
            if (static_cast<float>(reward.w) + tw > static_cast<float>(TEXT_WIDTH)) {
                lineWidth = 545 - reward.w;
                th = measure(lineWidth).y;
                rowWidth = 555;
            } else {
                lineWidth = static_cast<int>(tw + 10.0f);
                rowWidth = lineWidth + reward.w + 10;
            }
            // Centres the text against a taller reward: a height of 64 beside 20 of text gives an
            // offset of 22.
            textOffset = static_cast<float>(reward.h) > th ? static_cast<int>((static_cast<float>(reward.h) - th) / 2)
                                                           : 10;
            boxSize = Pointf(static_cast<float>(rowWidth), static_cast<float>(reward.h));
        }
        const Pointf wrapped = measure(lineWidth);
        boxSize.y = std::max(boxSize.y, wrapped.y + 12.0f);
        boxSize.x = std::max(boxSize.x, wrapped.x);
        const Globals::Rect rect(static_cast<int>(textOrigin.x), static_cast<int>(lastChoice.y),
                                 static_cast<int>(boxSize.x), static_cast<int>(boxSize.y));

        // Wrapping could not bring the text within its width, as with one very long word. Ending
        // the group paints the rows before it and makes this row's text and summary draw at once.
        const bool overrun = wrapped.x > static_cast<float>(lineWidth);
        if (overrun) group(false);
        // Set after the measuring, which changes the current colour itself, and before Draw, which
        // records it.
        CSurface::GL_SetColor(currentTextColor);
        // The closure captures copies, because it may run after this iteration's locals are gone.
        choice_draws::Draw(choice_draws::Kind::Text, choice_draws::FontBatch(fontSize),
                           [font = fontSize, x = textOrigin.x, y = lastChoice.y + static_cast<float>(textOffset),
                            lineWidth, line] { freetype::easy_printAutoNewlines(font, x, y, lineWidth, line); });
        if (!choice.rewards.GetEmpty(false)) {
            const float middle = lastChoice.y + static_cast<float>(textOffset) + th / 2 - 3.0f;
            PrintResourceBox(choice.rewards, static_cast<int>(textOrigin.x) + lineWidth, static_cast<int>(middle),
                             currentTextColor, true);
        }
        if (overrun) group(true);

        // The first draw after SetChoices appends, later ones overwrite in place. An overwritten
        // entry holds the real rectangle of an invalid choice too, so the input methods check the
        // type as well.
        if (append || i >= choiceBoxes.size()) {
            choiceBoxes.push_back(choice.type == ChoiceText::CHOICE_INVALID ? Globals::Rect(-1, -1, 0, 0) : rect);
        } else {
            choiceBoxes[i] = rect;
        }
        lastChoice = Pointf(0.0f, static_cast<float>(rect.y + rect.h));
    }
    group(false);
    CSurface::GL_SetColor(WHITE);
}

// Over an invalid choice this returns with nothing highlighted; away from the choices the base
// class gets the move.
void ChoiceBox::MouseMove(int mX, int mY)
{
    MouseControl::Mouse.Reset();
    potentialChoice = -1;
    for (size_t i = 0; i < choiceBoxes.size(); ++i) {
        if (!Covers(choiceBoxes[i], mX, mY)) continue;
        if (i < choices.size() && choices[i].type == ChoiceText::CHOICE_INVALID) return;
        potentialChoice = static_cast<int>(i);
        MouseControl::Mouse.SetValid(true, false);
        return;
    }
    FocusWindow::MouseMove(mX, mY);
}

// Picks what MouseMove last highlighted, not what lies at (mX, mY). With nothing highlighted it
// stores -1, which means no pick.
void ChoiceBox::MouseClick(int mX, int mY)
{
    if (InputDelayed(openTime)) return;
    selectedChoice = potentialChoice;
    FocusWindow::MouseClick(mX, mY);
}

// Touch works out its own highlight on each event, and lifting the finger picks it. A cancelled
// touch clears the highlight and picks nothing.
void ChoiceBox::OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY)
{
    potentialChoice = -1;
    if (action != TOUCH_CANCEL) {
        // Fingers are coarse: the areas reach into the gaps between choices.
        const int between = gap_size / 2;
        for (size_t i = 0; i < choiceBoxes.size(); ++i) {
            Globals::Rect area = choiceBoxes[i];
            // With gap_size 30 the inner edges reach out 15 pixels and the outer edges of the list
            // 10. The loop runs on after a hit, so where areas overlap the later valid choice is
            // taken.
            const int above = i == 0 ? 10 : between;
            const int below = i + 1 == choiceBoxes.size() ? 10 : between;
            area.x -= 10;
            area.w += 20;
            area.y -= above;
            area.h += above + below;
            const bool invalid = i < choices.size() && choices[i].type == ChoiceText::CHOICE_INVALID;
            if (Covers(area, x, y) && !invalid) potentialChoice = static_cast<int>(i);
        }
        if (action == TOUCH_UP) selectedChoice = potentialChoice;
    }
    FocusWindow::OnTouch(action, id, x, y, initialX, initialY);
}

bool ChoiceBox::KeyDown(SDLKey sym)
{
    if (Settings::settings.dialogKeys == 0 || InputDelayed(openTime)) return false;
    // Key code 49 is the digit 1, which maps to index 0. A lower code gives a negative index,
    // tested before the cast to size_t would turn it into a huge number.
    const int index = static_cast<int>(sym) - 49;
    if (index >= 0 && static_cast<size_t>(index) < choices.size() &&
        choices[index].type != ChoiceText::CHOICE_INVALID) {
        selectedChoice = index;
    }
    return true;
}

// The held-back draws of the dialog (see ChoiceBoxDraws.h).

namespace choice_draws {

namespace {

// The colour and box are those current when the draw was asked for; both may have changed by the
// time it runs.
struct Held {
    Kind kind;
    size_t batch;  // order of the batch's first draw
    GL_Color color;
    std::optional<TextBox> box;
    std::function<void()> draw;
};

// The open group's draws; dialogs are drawn on the main thread only.
struct Open {
    std::vector<Held> draws;
    // From a batch key to the position of its first draw, which places the whole batch.
    std::unordered_map<const void *, size_t> batches;
    std::optional<TextBox> box;
};
std::optional<Open> open;

}  // namespace

// An inner Group leaves owner false, so neither its destructor nor its SetTextBox touches the
// outer one.
Group::Group()
{
    if (open) return;
    open.emplace();
    owner = true;
}

Group::~Group() { Finish(); }

void Group::Finish()
{
    if (!owner) return;
    owner = false;
    // The queue is taken out and the group closed before replaying, so a draw made from inside a
    // held one runs at once and does not join a list that is being walked.
    std::vector<Held> draws = std::move(open->draws);
    open.reset();
    // Kinds in their order, a batch's draws together from where its first
    // one stood; the rest keeps the order it was drawn in.
    std::stable_sort(draws.begin(), draws.end(), [](const Held &a, const Held &b) {
        if (a.kind != b.kind) return a.kind < b.kind;
        return a.batch < b.batch;
    });
    // Replaying changes the current colour, so the caller's is put back at the end.
    const GL_Color saved = CSurface::GL_GetColor();
    for (const Held &held : draws) {
        CSurface::GL_SetColor(held.color);
        std::optional<text_fit::Box> box;
        if (held.box) box.emplace(held.box->x, held.box->y, held.box->w, held.box->h);
        held.draw();
    }
    CSurface::GL_SetColor(saved);
}

void Group::SetTextBox(std::optional<TextBox> box)
{
    if (owner) open->box = box;
}

const void *FontBatch(int font)
{
    // The addresses alone serve, as one distinct key per font id; the contents are not read. An id
    // outside 0..127 gets null, so its draws are not batched.
    static const char fonts[128] = {};
    return font >= 0 && font < 128 ? &fonts[font] : nullptr;
}

void Draw(Kind kind, const void *batch, std::function<void()> draw)
{
    if (!open) {
        draw();
        return;
    }
    size_t order = open->draws.size();
    // emplace leaves an existing entry alone, so a repeated batch gets its first position: draws
    // A, null, A, B of one kind get 0, 1, 0, 3 and replay as A, A, null, B.
    if (batch) order = open->batches.emplace(batch, order).first->second;
    open->draws.push_back(Held{kind, order, CSurface::GL_GetColor(), open->box, std::move(draw)});
}

}  // namespace choice_draws
