// labels: unit
// The armament bar over boxes made here: each box is filled or empty and
// carries a letter, and the bar logs every select, deselect and swap it asks
// for, swapping the boxes' letters as a drone or weapon system would.  The
// pointer, keys and the shift key go through the bar as the combat view
// hands them over (screen coordinates); drawing is recorded, not rendered.

#include "Ship/ShipManager.h"
#include "UserInterface/ArmamentBox.h"
#include "UserInterface/ArmamentControl.h"
#include "UserInterface/MouseControl.h"
#include "Utilities/DrawTypes.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/SDLKey.h"
#include "Utilities/Settings.h"

#include <quarn/input.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "graphics_recorder.h"
#include "held_keys.h"
#include "toolkit_faces.h"

namespace ArmamentControl_test {

namespace {

void SetShift(bool down) { held_keys::set(KEY_LEFTSHIFT, down); }

// A box that is empty or holds the armament named by its letter.
class LetterBox : public ArmamentBox {
public:
    explicit LetterBox(Point loc) : ArmamentBox(loc, 0, Point(0, 0), 9999, false) {}
    bool Empty() override { return letter.empty(); }
    std::string Name() override { return letter; }
    std::string GetType() override { return "drone"; }
    std::string GenerateTooltip() override { return "About " + letter; }
    std::string letter;
};

// A bar for system 4 whose slots hold the given letters ("" = empty); the
// key of slot i is keys[i].
class LetterBar : public ArmamentControl {
public:
    explicit LetterBar(std::vector<std::string> letters) : ArmamentControl(4), letters(std::move(letters)) {}

    int NumArmamentSlots() override { return int(letters.size()); }
    ArmamentBox *CreateArmamentBox(Point loc) override
    {
        auto *box = new LetterBox(loc);
        box->letter = letters[boxes.size()];
        return box;
    }
    SDLKey ArmamentHotkey(unsigned i) override { return i < keys.size() ? keys[i] : SDLKey(0); }
    TextString HolderLabel() override { return label; }
    void SelectArmament(unsigned i) override { log.push_back("select " + std::to_string(i)); }
    void DeselectArmament(unsigned i) override { log.push_back("deselect " + std::to_string(i)); }
    void SwapArmaments(unsigned a, unsigned b) override
    {
        log.push_back("swap " + std::to_string(a) + " " + std::to_string(b));
        std::swap(Box(a).letter, Box(b).letter);
    }

    LetterBox &Box(unsigned i) { return *static_cast<LetterBox *>(boxes[i]); }
    std::string Letters()
    {
        std::string out;
        for (unsigned i = 0; i < boxes.size(); ++i) out += Box(i).letter.empty() ? "-" : Box(i).letter;
        return out;
    }

    std::vector<std::string> letters;
    std::vector<SDLKey> keys;
    std::vector<std::string> log;
    TextString label{"", true};
};

const Point BAR(100, 600);

// The screen point at the centre of box i, moved by (dx, dy).
Point Centre(int i, int dx = 0, int dy = 0) { return Point(BAR.x + 16 + 97 * i + 47 + dx, BAR.y + 16 + 19 + dy); }

class ArmamentControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        graphics_recorder::install();
        toolkit_faces::Install({{5, 8}, {7, 8}, {62, 10}});
        Globals::Library.SetLanguage("");
        Globals::Library.dictionary["hotkey"] = "Key \\1, also \\1";
        Globals::Library.dictionary["rearrange"] = "Drag to rearrange";
        Globals::Library.dictionary["keycap_f3"] = "F3";
        Settings::ResetHotkeys();
        MouseControl::Mouse = MouseControl();
        ASSERT_TRUE(held_keys::start());
    }

    void TearDown() override
    {
        held_keys::stop();
        bar.reset();
        for (const std::string &name : madeImages) ResourceControl::GlobalResources.images.erase(name);
        Settings::ResetHotkeys();
        MouseControl::Mouse = MouseControl();
        Globals::Library.Clear();
        toolkit_faces::Clear();
        graphics_recorder::uninstall();
    }

    LetterBar &Make(std::vector<std::string> letters)
    {
        bar = std::make_unique<LetterBar>(std::move(letters));
        bar->SetPosition(BAR);
        bar->LinkShip(nullptr);
        return *bar;
    }

    // Two moves to the point so that the anchor is the point itself.
    void Press(Point p)
    {
        bar->MouseMove(p.x, p.y);
        bar->MouseMove(p.x, p.y);
        bar->LButton(p.x, p.y, false);
    }

    void MoveTo(Point p) { bar->MouseMove(p.x, p.y); }

    bool Release(Point p) { return bar->LButtonUp(p.x, p.y, false); }

    GL_Texture *FakeImage(const std::string &name, int width)
    {
        fakes.push_back(std::make_unique<GL_Texture>(0, width, 89));
        madeImages.push_back("img/" + name);
        ResourceControl::GlobalResources.images[madeImages.back()] = fakes.back().get();
        return fakes.back().get();
    }

    std::unique_ptr<LetterBar> bar;
    std::vector<std::unique_ptr<GL_Texture>> fakes;
    std::vector<std::string> madeImages;
};

using Log = std::vector<std::string>;

// A press then one move: more than 6 whole pixels from the anchor is a
// drag, whose release selects nothing; anything less is a click.
TEST_F(ArmamentControlTest, ReleaseSelectsUnlessThePointerWasDraggedPastSixPixels)
{
    const struct {
        int dx, dy;
        bool drag;
    } rows[] = {
        {0, 0, false}, {6, 0, false}, {0, -6, false}, {4, 5, false},  // 6.4 truncates to 6
        {7, 0, true},  {-7, 0, true}, {5, 5, true},                    // 7.07
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << "moved by (" << row.dx << ", " << row.dy << ")");
        LetterBar &b = Make({"X", "Y"});
        Press(Centre(0));
        MoveTo(Centre(0, row.dx, row.dy));
        EXPECT_EQ(b.Dragging(), row.drag);
        EXPECT_EQ(Release(Centre(0, row.dx, row.dy)), !row.drag);
        EXPECT_EQ(b.log, row.drag ? Log{} : Log{"select 0"});
        EXPECT_FALSE(b.bDragging);
        EXPECT_EQ(b.draggingBox, -1);
    }
}

// Until a box is pressed the anchor is the pointer's previous position, so
// the move just before the press counts towards the drag.
TEST_F(ArmamentControlTest, TheAnchorIsTheMoveBeforeThePress)
{
    LetterBar &b = Make({"X", "Y"});
    MoveTo(Centre(0, -3));
    MoveTo(Centre(0));
    b.LButton(Centre(0).x, Centre(0).y, false);
    MoveTo(Centre(0, 4));  // 4 from the press, 7 from the anchor
    EXPECT_TRUE(b.Dragging());
    EXPECT_FALSE(Release(Centre(0, 4)));
    EXPECT_TRUE(b.log.empty());
}

// Dragging across filled boxes swaps with each one the pointer enters and
// carries the dragged armament along; empty boxes are passed over.  The
// dragged image keeps the offset at which it was grabbed.
TEST_F(ArmamentControlTest, DraggingSwapsWithEveryFilledBoxItCrosses)
{
    const struct {
        std::vector<std::string> letters;
        Log swaps;
        std::string after;
        int endsIn;
    } rows[] = {
        {{"X", "Y", "Z"}, {"swap 0 1", "swap 1 2"}, "YZX", 2},
        {{"X", "", "Z"}, {"swap 0 2"}, "Z-X", 2},
        {{"X", "", ""}, {}, "X--", 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.after);
        LetterBar &b = Make(row.letters);
        const Point grab = Centre(0, -20, -5);
        Press(grab);
        const Point grabOffset = grab - BAR - b.boxes[0]->location;
        for (Point p : {Centre(0, -10, -5), Centre(0, 10, -5), Centre(1), Centre(1, 30), Centre(2), Centre(2, 5)}) {
            MoveTo(p);
            const Point drawnAt = b.boxes[b.draggingBox]->location + b.currentMouse - b.lastMouse;
            EXPECT_EQ(drawnAt, p - BAR - grabOffset) << "the dragged image left the pointer";
        }
        EXPECT_EQ(b.log, row.swaps);
        EXPECT_EQ(b.draggingBox, row.endsIn);
        EXPECT_FALSE(Release(Centre(2, 5)));
        EXPECT_EQ(b.log, row.swaps) << "a release ending a drag selects nothing";
        EXPECT_EQ(b.Letters(), row.after);
    }
}

// The pointer leaving the interface drops the drag and every hover.
TEST_F(ArmamentControlTest, LeavingTheInterfaceEndsTheDrag)
{
    LetterBar &b = Make({"X", "Y"});
    Press(Centre(0));
    MoveTo(Centre(0, 10));
    ASSERT_TRUE(b.bDragging);
    MoveTo(Point(-1, -1));
    EXPECT_FALSE(b.bDragging);
    EXPECT_EQ(b.draggingBox, -1);
    EXPECT_FALSE(b.boxes[0]->mouseHover || b.boxes[1]->mouseHover);
    EXPECT_FALSE(Release(Centre(0, 10)));
}

// Hover is strict: the box's left and top edges are outside it.  A right
// press deselects the hovered filled box only.
TEST_F(ArmamentControlTest, HoverIsStrictAndRightPressDeselects)
{
    const struct {
        Point at;
        Log log;
    } rows[] = {
        {Point(BAR.x + 16, BAR.y + 30), {}},            // box 0's left edge
        {Point(BAR.x + 17, BAR.y + 16), {}},            // its top edge
        {Point(BAR.x + 17, BAR.y + 17), {"deselect 0"}},
        {Point(BAR.x + 110, BAR.y + 54), {"deselect 0"}},  // the last pixel inside
        {Point(BAR.x + 111, BAR.y + 30), {}},           // the right edge
        {Centre(1), {}},                                // the empty box
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.at.x << ", " << row.at.y);
        LetterBar &b = Make({"X", ""});
        MoveTo(row.at);
        b.RButton(row.at.x, row.at.y, false);
        EXPECT_EQ(b.log, row.log);
    }
}

// A key acts on the first filled box bound to it; shift deselects.  A key
// bound only to empty boxes, or to none, is not taken.
TEST_F(ArmamentControlTest, KeysActOnTheFirstFilledBoxBoundToThem)
{
    const struct {
        SDLKey key;
        bool shift;
        bool taken;
        Log log;
    } rows[] = {
        {SDLK_5, false, true, {"select 1"}},
        {SDLK_5, true, true, {"deselect 1"}},
        {SDLK_7, false, true, {"select 3"}},
        {SDLK_6, false, false, {}},
        {SDLK_a, false, false, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << "key " << int(row.key) << (row.shift ? " with shift" : ""));
        LetterBar &b = Make({"", "X", "", "Z"});
        b.keys = {SDLK_5, SDLK_5, SDLK_6, SDLK_7};
        SetShift(row.shift);
        EXPECT_EQ(b.KeyDown(row.key), row.taken);
        EXPECT_EQ(b.log, row.log);
        SetShift(false);
    }
}

// The hovered box's tooltip: its own text, then the hotkey line of its slot
// (every placeholder replaced) and the rearranging line.
TEST_F(ArmamentControlTest, HoverTooltipNamesTheSlotsHotkey)
{
    Settings::SetHotkey("drone2", SDLK_F3);
    LetterBar &b = Make({"X", "Y"});
    MoveTo(Centre(1));
    b.OnLoop();
    EXPECT_EQ(MouseControl::Mouse.tooltip, "About Y \n\nKey F3, also F3 \nDrag to rearrange");
    EXPECT_EQ(MouseControl::Mouse.overrideTooltipWidth, 300);
    EXPECT_TRUE(MouseControl::Mouse.valid);
}

// Boxes stand 97 px apart from (16, 16); the holder follows the slot count.
TEST_F(ArmamentControlTest, HolderAndBoxesFollowTheSlotCount)
{
    GL_Texture *two = FakeImage("box_weapons_bottom2.png", 224);
    GL_Texture *three = FakeImage("box_weapons_bottom3.png", 325);
    GL_Texture *four = FakeImage("box_weapons_bottom4.png", 422);
    const struct {
        int slots;
        GL_Texture *holder;
        Globals::Rect hitBox;
    } rows[] = {
        {0, two, {16, 16, 95, 39}},   {1, two, {16, 16, 95, 39}},    {2, two, {16, 16, 192, 39}},
        {3, three, {16, 16, 289, 39}}, {4, four, {16, 16, 386, 39}}, {5, two, {16, 16, 483, 39}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.slots << " slots");
        LetterBar &b = Make(std::vector<std::string>(size_t(row.slots), "X"));
        ASSERT_EQ(b.boxes.size(), size_t(row.slots));
        for (int i = 0; i < row.slots; ++i) EXPECT_EQ(b.boxes[i]->location, Point(16 + 97 * i, 16));
        EXPECT_EQ(b.holderImage, row.holder);
        EXPECT_EQ(b.touchHitBox.x, row.hitBox.x);
        EXPECT_EQ(b.touchHitBox.y, row.hitBox.y);
        EXPECT_EQ(b.touchHitBox.w, row.hitBox.w);
        EXPECT_EQ(b.touchHitBox.h, row.hitBox.h);
        EXPECT_NE(b.holderTab, nullptr);
    }
}

// Relinking rebuilds the boxes for the same ship.
TEST_F(ArmamentControlTest, RestartRebuildsTheBoxes)
{
    LetterBar &b = Make({"X", "Y"});
    const ArmamentBox *first = b.boxes[0];
    b.letters = {"P", "Q", "R"};
    b.Restart();
    EXPECT_EQ(b.Letters(), "PQR");
    EXPECT_NE(b.boxes[0], first);
}

// The left and right edge of each quad of the latest primitive built (four
// vertices of x, y, u, v a quad).
std::vector<std::pair<float, float>> LastQuadEdges()
{
    const std::vector<RecordedCall> built = graphics_recorder::calls_of("graphics_create_primitive");
    if (built.empty()) return {};
    const std::vector<double> &args = built.back().args;
    const size_t floats = size_t(args[1] * args[2] / 4);
    std::vector<std::pair<float, float>> edges;
    for (size_t q = args.size() - floats; q + 16 <= args.size(); q += 16) {
        float lo = float(args[q]), hi = lo;
        for (size_t v = 0; v < 4; ++v) {
            lo = std::min(lo, float(args[q + 4 * v]));
            hi = std::max(hi, float(args[q + 4 * v]));
        }
        edges.emplace_back(lo, hi);
    }
    return edges;
}

// A change of language measures the label again: the tab's stretched column
// under it and everything after it move with the new width (font 62 is 10
// px a letter here), the right cap stays at the holder's edge.  Without a
// ship nothing is built.
TEST_F(ArmamentControlTest, ALanguageChangeRebuildsTheTabForTheNewLabelWidth)
{
    FakeImage("box_weapons_bottom2.png", 224);
    Globals::Library.dictionary["bar_label"] = "AB";
    Globals::Library.languageDictionaries["xx"]["bar_label"] = "ABCDEF";
    using Edges = std::vector<std::pair<float, float>>;

    LetterBar &unlinked = Make({"X", "Y"});
    unlinked.label = TextString("bar_label");
    unlinked.OnLanguageChange();
    EXPECT_EQ(unlinked.holderTab, nullptr) << "no ship, no tab";

    ShipManager ship(0);
    LetterBar &b = Make({"X", "Y"});
    b.label = TextString("bar_label");
    b.LinkShip(&ship);
    EXPECT_EQ(LastQuadEdges(), (Edges{{18, 21}, {21, 30}, {30, 65}, {65, 211}, {211, 224}}));

    Globals::Library.SetLanguage("xx");
    graphics_recorder::clear();
    b.OnLanguageChange();
    ASSERT_NE(b.holderTab, nullptr);
    EXPECT_EQ(graphics_recorder::calls_of("graphics_destroy_primitive").size(), 1u) << "the old tab is released";
    EXPECT_EQ(LastQuadEdges(), (Edges{{18, 21}, {21, 70}, {70, 105}, {105, 211}, {211, 224}}));
    Globals::Library.SetLanguage("");
}

}  // namespace

}  // namespace ArmamentControl_test
