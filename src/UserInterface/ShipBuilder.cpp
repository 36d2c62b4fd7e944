// The hangar: ship and layout choice, crew, equipment and the switches of a
// new run, laid out around frames that stretch with the translated labels.
#include "UserInterface/ShipBuilder.h"

#include "Gameplay/AchievementTracker.h"
#include "Gameplay/ScoreKeeper.h"
#include "Gameplay/TutorialManager.h"
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "UserInterface/EquipmentBox.h"
#include "UserInterface/MouseControl.h"
#include "UserInterface/NewSystemBoxes.h"
#include "UserInterface/WindowFrame.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/SDLKey.h"
#include "Utilities/Settings.h"
#include "Utilities/TextLibrary.h"
#include "Utilities/freetype.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr GL_Color TEXT_COLOR = ScaledColor(COLOR_BUTTON_TEXT);
constexpr GL_Color ON_COLOR = ScaledColor(COLOR_BUTTON_ON);
constexpr GL_Color SELECT_COLOR = ScaledColor(COLOR_BUTTON_SELECT);
const GL_Color BUILDER_WHITE(1.0f, 1.0f, 1.0f, 1.0f);

// Ships with two layouts only.
bool TwoLayouts(int ship) { return ship == 8 || ship == 9; }

// Resting place of the info box. MouseMove puts the box back here on each move, because hovering a
// system moves it elsewhere.
const Point INFO_BOX_LOC(945, 30);
const Point SELECT_BOX_LOC(0, 106);
const Point SHOW_BUTTON_LOC(20, 301);
constexpr int LIST_Y = 145;
constexpr int RANDOM_Y = 178;

// The text is an id for the text library. OnRender looks it up on every draw, so the titles follow
// the language without a rebuild.
struct FrameTitle {
    Point position;
    const char *text;
};
const FrameTitle FRAME_TITLES[6] = {
    {{19, 117}, "hangar_frame_ship"},        {{19, 219}, "hangar_frame_layout"},
    {{19, 489}, "hangar_frame_crew"},        {{388, 489}, "equipment_frame_weapons"},
    {{388, 599}, "equipment_frame_drones"},  {{954, 489}, "equipment_frame_augments"},
};

const Point CREW_SLOTS[4] = {{70, 519}, {230, 519}, {70, 612}, {230, 612}};
const Point AUGMENT_SLOTS[3] = {{988, 529}, {988, 589}, {988, 649}};

std::string BuilderText(const std::string &id) { return Globals::Library.GetText(id); }

GL_Texture *BuilderImage(const std::string &name) { return ResourceControl::GlobalResources.GetImageId(name); }

// A missing image counts as one pixel wide.
int BuilderWidthOf(const GL_Texture *tex) { return tex && tex->width_ > 0 ? tex->width_ : 1; }
// The same fallback for the height, which BuildFrames halves to centre the warning.
int BuilderHeightOf(const GL_Texture *tex) { return tex && tex->height_ > 0 ? tex->height_ : 1; }

// Width in pixels, rounded to the nearest whole one. The frame and button sizes are whole pixels,
// so all label measuring goes through here.
int BuilderMeasuredWidth(int font, const std::string &text, int lineWidth = 999)
{
    return int(std::lround(freetype::easy_measurePrintLines(font, 0.0f, 0.0f, lineWidth, text).x));
}

bool Unlocked(int ship, int layout) { return ScoreKeeper::Keeper.GetShipUnlocked(ship, layout); }

// Inverse of SHIP_BLUEPRINT_ORDER: the place of a ship id in the hangar's order. An id that is not
// in the table counts as place 0, so stepping from it starts at the front.
int OrderPosition(int ship)
{
    for (int p = 0; p < 10; ++p) {
        if (SHIP_BLUEPRINT_ORDER[p] == ship) return p;
    }
    return 0;
}

// Pieces of one image laid side by side at the image's full height, built
// into a single primitive.
class FrameBuilder {
public:
    // x is the running right end and moves with each piece. w is at least 1 because of
    // BuilderWidthOf, so the divisions in Piece hold even without an image.
    FrameBuilder(GL_Texture *image, int x, int y) : image(image), x(x), y(y), w(float(BuilderWidthOf(image))) {}

    // Image columns [u0, u1) drawn `width` wide at the current end.
    void Piece(int width, float u0, float u1)
    {
        // Columns become fractions of the image width. In an image 100 wide, columns 24 to 25 give
        // 0.24 to 0.25. The last two values take the full height.
        CSurface::AddTexVertices(vertices, float(x), float(y), float(width), float(BuilderHeightOf(image)), u0 / w,
                                 u1 / w, 0.0f, 1.0f);
        x += width;
    }
    // One column stretched.
    void Column(int width, int column) { Piece(width, float(column), float(column + 1)); }
    // Columns [u0, u1) drawn `count` times at their own width.
    void Repeat(int count, int u0, int u1)
    {
        // A count of zero adds nothing, which is how an unstretched frame comes out at its natural
        // width.
        for (int i = 0; i < count; ++i) Piece(u1 - u0, float(u0), float(u1));
    }
    int End() const { return x; }
    // The caller owns the result and frees it through Release.
    GL_Primitive *Build() { return CSurface::GL_CreateMultiImagePrimitive(image, vertices, BUILDER_WHITE); }

private:
    GL_Texture *image;
    int x;
    int y;
    float w;
    std::vector<GL_TexVertex> vertices;
};

// Takes the pointer by reference and nulls it, so releasing twice does nothing the second time.
// Close and the destructor both release the name box and the warning and depend on this.
void Release(GL_Primitive *&primitive)
{
    if (primitive) CSurface::GL_DestroyPrimitive(primitive);
    primitive = nullptr;
}

}  // namespace

// The tracker runs from construction on. Its alpha fades the white arrow over the red one in the
// ship list hint.
ShipBuilder::ShipBuilder() : tracker(0.75f, true) { tracker.Start(0.0f); }

ShipBuilder::~ShipBuilder()
{
    // The shown ship is not ours to delete: the world took it, or Escape
    // already did.
    ClearBoxes();
    // Close leaves these frames alone, so they last until the next BuildFrames or until this
    // point.
    ReleaseFrames();
    Release(nameBoxPrimitive);
    Release(enableAdvancedPrimitive);
    // Made once by the first Open and kept across Close, so it is freed only here.
    delete descBox;
}

/*------------------------------- Layout -------------------------------*/

ShipBuilder::Layout ShipBuilder::ComputeLayout(int l, int r, int s, int m, int selectImageWidth)
{
    Layout out;
    // A floor of 89 makes the offset 0 for short labels. Without it a width of 60 would give -20
    // and pull the start frame narrower than its image.
    m = std::max(89, m);
    // Rounded down to whole tens, because BuildFrames widens the start frame in strips of 10
    // columns. A label 100 wide gives an offset of 20 and buttons 115 wide.
    out.difficultyOffset = ((m - 80) / 10) * 10;
    out.difficultyWidth = out.difficultyOffset + 95;

    const int I = std::max(1, selectImageWidth);
    // The show button's left margin counted on both sides: 2 * 20 = 40.
    const int L = 2 * (SHOW_BUTTON_LOC.x - SELECT_BOX_LOC.x);
    // The widest need wins: the list button with its arrows, the random button, the show button
    // with its margins, or the bare image. The 122 is the button's 8 extra pixels, plus 37 for the
    // arrow and 20 of margin on either side.
    const int B = std::max({l + 122, r + 40, L + s + 8, I});
    const int c = SELECT_BOX_LOC.x + B / 2;
    out.selectWidth = B;
    out.listX = c - (l + 8) / 2;
    out.randomX = c - (r + 8) / 2;

    // Never negative, since B is at least I. This is the width by which the single middle column
    // is stretched.
    const int S = B - I;
    // A rounded quarter of the extra width goes between neighbouring tabs and the rest is split
    // over the two ends. S = 40 gives q = 10 and offsets 10, 20 and 30; S = 10 gives q = 3 and
    // offsets 2, 5 and 8.
    const int q = (S + 2) / 4;
    out.selectStretch = S;
    out.typeAOffset = (S - 2 * q + 1) / 2;
    out.typeBOffset = out.typeAOffset + q;
    out.typeCOffset = out.typeAOffset + 2 * q;
    return out;
}

// Extra width of the achievements frame, in whole tens beyond a title of 208 pixels. A title of
// 235 gives 20, and one of 208 or less gives 0.
int ShipBuilder::ShipAchPadding(int titleWidth) { return 10 * std::max(0, (titleWidth - 208) / 10); }

// Widens the advanced frame when its title needs more room than its two buttons. With buttons of
// 100 and 90 and a title of 300, the base is 245 and the title needs 334. The missing 89 are
// shared out, 44 to the off button and 45 to the on button, which makes 144 + 135 + 55 = 334.
ShipBuilder::AdvancedLayout ShipBuilder::ComputeAdvancedLayout(int offWidth, int onWidth, int titleWidth)
{
    AdvancedLayout out;
    // The 55 is what the fixed pieces in BuildFrames add beyond the two button widths, given a
    // frame image 267 wide.
    out.baseWidth = offWidth + onWidth + 55;
    const int t = titleWidth + 34;
    const int e = std::max(0, t - out.baseWidth);
    out.baseWidth += e;
    out.offMin = offWidth + e / 2;
    // Takes the odd pixel, so the two shares always add up to e.
    out.onMin = onWidth + e - e / 2;
    return out;
}

// Ship 9 and the third layout of any ship need the advanced content. Such a ship can still be
// shown; OnRender then greys it and turns the start button off.
bool ShipBuilder::StartAllowed(int shipId, int type, bool dlcEnabled)
{
    return dlcEnabled || (shipId != 9 && type != 2);
}

/*--------------------------- Open and Close ---------------------------*/

void ShipBuilder::Open()
{
    // Cleared so that OnLoop decides afresh whether to point at the list button.
    encourageShipList = false;
    ResourceControl::GlobalResources.LoadPlayerShips();
    if (!arrow) arrow = BuilderImage("tutorial/arrow2.png");
    if (!descBox) descBox = new WindowFrame(7, 7, 323, 121);

    bOpen = true;
    bDone = false;

    // This must come before BuildFrames and CheckTypes. It sets the stretch and the tab offsets
    // they read, and sets up the advanced buttons whose widths BuildFrames measures.
    BuildWidgets();
    BuildAnimations();

    for (int id = 0; id < 10; ++id) {
        // The three layouts share a base name: the first has no suffix, the others end in _2 and
        // _3. The second index of ships is therefore the layout number used everywhere else.
        const std::string name = ScoreKeeper::Keeper.GetShipBlueprint(id);
        ships[id][0] = BlueprintManager::Blueprints.GetShipBlueprint(name, -1);
        ships[id][1] = BlueprintManager::Blueprints.GetShipBlueprint(name + "_2", -1);
        ships[id][2] = BlueprintManager::Blueprints.GetShipBlueprint(name + "_3", -1);
    }

    // The pointer left by a hand-over belongs to the world now.
    currentShip = new ShipManager(0);
    currentShip->OnInit(ships[0][0], 0);
    // Each opening starts at ship 0 in its first layout, whatever was shown before.
    currentShipId = 0;
    currentType = 0;
    currentName = DefaultName();
    nameInput.SetText(currentName);
    CheckTypes();

    infoBox.location = INFO_BOX_LOC;
    BuildFrames();

    // The boxes are built from currentShip, so the ship has to be initialised by now.
    CreateEquipmentBoxes();
    CreateSystemBoxes();
    // Runs after BuildFrames, which sets the shipAchPadding that spaces the icons.
    SetupShipAchievements();
}

// Leaves currentShip alone, since after a start it belongs to the receiver. Escape deletes the
// ship itself before it calls this.
void ShipBuilder::Close()
{
    ClearBoxes();
    shipAchievements.clear();
    selectedAch = -1;
    Release(nameBoxPrimitive);
    Release(enableAdvancedPrimitive);
    bOpen = false;
}

void ShipBuilder::BuildWidgets()
{
    // The list only points at member buttons and owns none of them. Without the clear, a second
    // Open would register each button twice.
    buttons.clear();

    startButton.OnInit(Point(1082, 28), Point(152, 48), 6, TextString("start_button"), 64);
    buttons.push_back(&startButton);

    const std::string easy = BuilderText("easy_button");
    const std::string normal = BuilderText("normal_button");
    const std::string hard = BuilderText("hard_button");
    // One width for all three difficulty buttons, taken from the longest label, so that they line
    // up.
    const int m =
        std::max({BuilderMeasuredWidth(62, easy), BuilderMeasuredWidth(62, normal), BuilderMeasuredWidth(62, hard)});

    const int l = BuilderMeasuredWidth(62, BuilderText("ship_list_button"));
    const int r = BuilderMeasuredWidth(62, BuilderText("ship_random_button"));
    // The show button changes its caption while the hangar is open. Measuring both captions keeps
    // the frame from having to change with it.
    const int s = std::max(BuilderMeasuredWidth(62, BuilderText("ship_hiderooms_button")),
                           BuilderMeasuredWidth(62, BuilderText("ship_showrooms_button")));
    const Layout layout = ComputeLayout(l, r, s, m, BuilderWidthOf(BuilderImage("customizeUI/box_shipselect.png")));
    // Kept as members because BuildFrames draws the stretched frames from them later.
    difficultyOffset = layout.difficultyOffset;
    selectStretch = layout.selectStretch;

    struct Difficulty {
        TextButton *button;
        const std::string &label;
        int y;
    };
    // The place in this table is the difficulty value in the settings: 0 easy, 1 normal, 2 hard.
    const Difficulty difficulties[3] = {{&easyButton, easy, 14}, {&normalButton, normal, 40}, {&hardButton, hard, 66}};
    for (int i = 0; i < 3; ++i) {
        TextButton *button = difficulties[i].button;
        const int W = layout.difficultyWidth;
        // The right edge stays at x 1072, so longer labels make the buttons grow to the left, as
        // the frame around them does.
        button->OnInit(Point(1072 - W, difficulties[i].y), Point(W, 24), 4, TextString(difficulties[i].label, true),
                       62);
        button->SetInactiveColor(SELECT_COLOR);
        // The chosen difficulty is the inactive button. That is why the inactive colour is the
        // selection colour.
        button->SetActive(Settings::settings.difficulty != i);
        buttons.push_back(button);
    }

    const bool dlc = Settings::GetDlcEnabled();
    advancedOffButton.OnInit(Point(990, 425), Point(109, 22), 3, TextString("advanced_off_button"), 62);
    advancedOnButton.OnInit(Point(1124, 425), Point(103, 22), 3, TextString("advanced_on_button"), 62);
    for (TextButton *button : {&advancedOffButton, &advancedOnButton}) {
        button->SetInactiveColor(SELECT_COLOR);
        // The widths follow the labels from here on. BuildFrames reads them, raises the minimum if
        // the title is longer, and moves both buttons.
        button->SetAutoWidth(true, false, 3, 0);
        buttons.push_back(button);
    }
    // Inverted on purpose: while the content is on, off is the choice still open, and the on
    // button shows as selected.
    advancedOffButton.SetActive(dlc);
    advancedOnButton.SetActive(!dlc);

    renameButton.OnInit(Point(14, 16), Point(94, 32), 6, TextString("ship_rename_button"), 62);
    buttons.push_back(&renameButton);

    // The arrows flank the list button. The left one starts 37 pixels before it and the right one
    // 5 pixels after its end.
    leftButton.OnInit("customizeUI/button_arrow", Point(layout.listX - 37, LIST_Y));
    rightButton.OnInit("customizeUI/button_arrow", Point(layout.listX + l + 8 + 5, LIST_Y));
    // One arrow image serves both sides. The flag is set after OnInit, hence the reset that
    // follows.
    rightButton.bMirror = true;
    rightButton.ResetPrimitives();
    listButton.OnInit(Point(layout.listX, LIST_Y), Point(l + 8, 28), 4, TextString("ship_list_button"), 62);
    buttons.push_back(&leftButton);
    buttons.push_back(&listButton);
    buttons.push_back(&rightButton);

    randomButton.OnInit(Point(layout.randomX, RANDOM_Y), Point(r + 8, 32), 4, TextString("ship_random_button"), 62);
    buttons.push_back(&randomButton);

    // Kept because CheckTypes places the tabs again on every change of ship.
    typeAOffset = layout.typeAOffset;
    typeBOffset = layout.typeBOffset;
    typeCOffset = layout.typeCOffset;
    struct Type {
        TextButton *button;
        Point base;
        int offset;
        const char *label;
    };
    const Type types[3] = {{&typeA, typeALoc, typeAOffset, "typebutton_a"},
                           {&typeB, typeBLoc, typeBOffset, "typebutton_b"},
                           {&typeC, typeCLoc, typeCOffset, "typebutton_c"}};
    for (const Type &type : types) {
        type.button->OnInit(Point(type.base.x + type.offset, type.base.y), Point(36, 34), 6, TextString(type.label),
                            63);
        buttons.push_back(type.button);
    }
    typeA.ForceRenderSelected(true);
    currentType = 0;

    // The button starts at x 20 and is 40 narrower than the frame, which leaves 20 pixels on each
    // side.
    showButton.OnInit(SHOW_BUTTON_LOC, Point(layout.selectWidth - 40, 28), 4, TextString("ship_showrooms_button"), 62);
    buttons.push_back(&showButton);
}

void ShipBuilder::BuildFrames()
{
    // Frees what an earlier opening built before the pointers are overwritten.
    ReleaseFrames();
    Release(nameBoxPrimitive);
    Release(enableAdvancedPrimitive);

    nameBoxPrimitive = CSurface::GL_CreatePixelImagePrimitive(BuilderImage("customizeUI/box_shipname.png"), 6.0f, 8.0f);
    GL_Texture *warning = BuilderImage("customizeUI/advanced_warning.png");
    // Centres the warning on (630, 213), whatever its size in the current language.
    enableAdvancedPrimitive = CSurface::GL_CreatePixelImagePrimitive(
        warning, float(630 - BuilderWidthOf(warning) / 2), float(213 - BuilderHeightOf(warning) / 2));
    baseImage = CSurface::GL_CreatePixelImagePrimitive(BuilderImage("customizeUI/custom_background.png"), 0.0f, 0.0f);
    shipEquipBox = CSurface::GL_CreatePixelImagePrimitive(BuilderImage("customizeUI/box_shipequip.png"), 0.0f, 478.0f);

    {
        GL_Texture *image = BuilderImage("customizeUI/box_shipselect.png");
        const int I = BuilderWidthOf(image);
        const int a = I / 2;
        const int S = selectStretch;
        FrameBuilder frame(image, SELECT_BOX_LOC.x, SELECT_BOX_LOC.y);
        // The image is cut in the middle and one column is stretched over the gap. With an image
        // 300 wide and S = 40, columns 0 to 150 are followed by column 150 drawn 40 wide and then
        // by columns 150 to 300. The total is the selectWidth from ComputeLayout.
        frame.Piece(a, 0.0f, float(a));
        frame.Column(S, a);
        frame.Piece(I - a, float(a), float(I));
        shipSelectBox = frame.Build();
    }
    {
        GL_Texture *image = BuilderImage("customizeUI/box_shipach.png");
        const int I = BuilderWidthOf(image);
        shipAchPadding = ShipAchPadding(BuilderMeasuredWidth(13, BuilderText("hangar_achievements_title"), 0));
        FrameBuilder frame(image, -1, 355);
        frame.Piece(120, 0.0f, 120.0f);
        // Columns 120 to 130 are drawn once more for each ten pixels of padding. The last piece
        // starts at 120 again, so with no padding the image appears unchanged.
        frame.Repeat(shipAchPadding / 10, 120, 130);
        frame.Piece(I - 120, 120.0f, float(I));
        shipAchBox = frame.Build();
    }
    {
        GL_Texture *image = BuilderImage("customizeUI/box_advanced.png");
        const int I = BuilderWidthOf(image);
        // The natural widths are wanted first, so the minimum goes back to 0 before measuring. The
        // computed minimums are set afterwards.
        advancedOffButton.SetAutoWidth(true, false, 3, 0);
        advancedOnButton.SetAutoWidth(true, false, 3, 0);
        const AdvancedLayout advanced =
            ComputeAdvancedLayout(advancedOffButton.GetSize().x, advancedOnButton.GetSize().x,
                                  BuilderMeasuredWidth(13, BuilderText("hangar_advanced_title")));
        advancedOffButton.SetAutoWidth(true, false, 3, advanced.offMin);
        advancedOnButton.SetAutoWidth(true, false, 3, advanced.onMin);
        const int b = advanced.baseWidth;
        // The frame grows to the left only, so the title centre moves by half the growth. A base
        // of 334 gives -33.
        advancedTitleOffset = (267 - b) / 2;

        // Keeps the right edge at 975 + 267 = 1242 for any width.
        const int x0 = 975 + 267 - b;
        FrameBuilder frame(image, x0, 384);
        frame.Piece(24, 0.0f, 24.0f);
        advancedOffButton.SetLocation(Point(x0 + 15, advancedOffButton.position.y));
        // The button overlaps the fixed pieces by 9 pixels at each end, so the stretched column is
        // 18 narrower than the button.
        frame.Column(advancedOffButton.GetSize().x - 18, 24);
        frame.Piece(43, 115.0f, 158.0f);
        // The on button is placed from where the middle piece ends, 9 pixels back for the same
        // overlap.
        const int x2 = frame.End();
        advancedOnButton.SetLocation(Point(x2 - 9, advancedOnButton.position.y));
        frame.Column(advancedOnButton.GetSize().x - 18, 158);
        frame.Piece(I - 243, 243.0f, float(I));
        advancedButtonBox = frame.Build();
    }
    {
        GL_Texture *image = BuilderImage("customizeUI/box_start.png");
        const int I = BuilderWidthOf(image);
        // The left edge moves out by the same offset that widens the frame, so the right edge
        // stays put.
        FrameBuilder frame(image, 1249 - (difficultyOffset + 286), 0);
        frame.Piece(42, 0.0f, 42.0f);
        frame.Repeat(difficultyOffset / 10, 42, 52);
        frame.Piece(I - 42, 42.0f, float(I));
        startButtonBox = frame.Build();
    }
}

void ShipBuilder::ReleaseFrames()
{
    // Walks over the addresses of the members, so that Release nulls the members themselves and
    // not copies.
    for (GL_Primitive **frame :
         {&baseImage, &shipSelectBox, &shipAchBox, &shipEquipBox, &startButtonBox, &advancedButtonBox}) {
        Release(*frame);
    }
}

// The walking figure is kept apart from the other three because MoveWalkingMan changes its
// position each frame.
void ShipBuilder::BuildAnimations()
{
    const Point walkingManLoc(1245, 136);
    walkingMan = AnimationControl::Animations.GetAnimation("custom_rock");
    walkingMan.position = Pointf(walkingManLoc);
    // The position is kept in floats. The drawn one is cut to whole pixels, and steps smaller than
    // a pixel would be lost there.
    walkingManPos = Pointf(walkingManLoc);
    walkingMan.SetLoop(true, 0.0f);
    walkingMan.Start(true);

    animations.clear();
    struct Figure {
        const char *name;
        Point position;
        bool randomFrames;
        bool mirrored;
    };
    const Figure figures[3] = {{"custom_type", {87, 96}, true, false},
                               {"custom_repair", {1090, 100}, false, true},
                               {"custom_repair", {1077, 342}, false, false}};
    for (const Figure &figure : figures) {
        Animation anim = AnimationControl::Animations.GetAnimation(figure.name);
        anim.position = Pointf(figure.position);
        anim.SetRandomizedFrames(figure.randomFrames);
        anim.SetMirror(figure.mirrored);
        anim.SetLoop(true, 0.0f);
        anim.Start(true);
        animations.push_back(anim);
    }
}

/*--------------------------- The shown ship ---------------------------*/

std::string ShipBuilder::DefaultName() const { return currentShip->myBlueprint.name.GetText(); }

// Nulls the pointer, which the checks in OnLoop, OnRender and GetShip depend on.
void ShipBuilder::DeleteShip()
{
    delete currentShip;
    currentShip = nullptr;
}

// Does not free the old ship and does not set currentShipId. The achievements and CheckTypes read
// that id, so it must be set first; ReplaceShip does both.
void ShipBuilder::SwitchShip(int shipId, int type)
{
    currentType = type;
    currentShip = new ShipManager(0);
    currentShip->OnInit(ships[shipId][type], 0);
    currentName = DefaultName();
    nameInput.SetText(currentName);
    // The boxes are constructed with pointers to the ship and its systems, so each new ship needs
    // new ones.
    CreateEquipmentBoxes();
    CreateSystemBoxes();
    SetupShipAchievements();
    CheckTypes();
}

void ShipBuilder::ReplaceShip(int shipId, int type)
{
    DeleteShip();
    currentShipId = shipId;
    SwitchShip(shipId, type);
}

// Finds the nearest ship in hangar order that is unlocked in the current layout. Callers detect
// that there is no other by comparing the result with currentShipId.
int ShipBuilder::StepShipId(int direction) const
{
    const int p = OrderPosition(currentShipId);
    for (int step = 1; step <= 10; ++step) {
        // Adding 10 keeps the value from going negative: from place 0 a step of -1 gives 9, and
        // from place 9 a step of +1 gives 0. The tenth step is back at the start.
        const int ship = SHIP_BLUEPRINT_ORDER[(p + direction * step + 10) % 10];
        if (Unlocked(ship, currentType)) return ship;
    }
    return currentShipId;
}

int ShipBuilder::GetNextShipId() { return StepShipId(1); }

int ShipBuilder::GetPrevShipId() { return StepShipId(-1); }

// When no other ship exists this would rebuild the shown one and drop a name typed for it.
// OnKeyDown tests for that first, and OnLoop deactivates the arrows.
void ShipBuilder::CycleShipNext() { ReplaceShip(GetNextShipId(), currentType); }

void ShipBuilder::CycleShipPrevious() { ReplaceShip(GetPrevShipId(), currentType); }

void ShipBuilder::StepType(int direction)
{
    // Two steps cover both other layouts. From layout 0 going down they are 2 and then 1. If
    // neither is unlocked, the shown ship stays as it is.
    for (int step = 1; step <= 2; ++step) {
        const int type = (currentType + direction * step + 3) % 3;
        if (Unlocked(currentShipId, type)) {
            SwapType(type);
            return;
        }
    }
}

void ShipBuilder::CycleTypeNext() { StepType(1); }

void ShipBuilder::CycleTypePrev() { StepType(-1); }

void ShipBuilder::SwapType(int type) { ReplaceShip(currentShipId, type); }

// Draws from every unlocked pair of ship and layout, so a ship with more layouts comes up more
// often, and the shown one can be drawn again.
void ShipBuilder::RandomShip()
{
    std::vector<int> unlocked;
    // One number holds both: the units are the ship and the tens the layout, so 23 is ship 3 in
    // layout 2.
    for (int j = 0; j < 30; ++j) {
        if (Unlocked(j % 10, j / 10)) unlocked.push_back(j);
    }
    // The button is only active with two ships or more; a key or a test
    // reaching here with none unlocked changes nothing.
    if (unlocked.empty()) return;
    const int r = Globals::RNG.Get();
    const int j = unlocked[size_t(r % int(unlocked.size()))];
    ReplaceShip(j % 10, j / 10);
}

// Puts the tabs in one of three states: the shown layout is inactive but drawn selected, a locked
// one is inactive and plain, and any other can be clicked. The first layout is not tested for
// being unlocked.
void ShipBuilder::CheckTypes()
{
    const bool bUnlocked = Unlocked(currentShipId, 1);
    const bool cUnlocked = Unlocked(currentShipId, 2);
    typeA.SetActive(currentType != 0);
    typeA.ForceRenderSelected(currentType == 0);
    typeB.SetActive(bUnlocked && currentType != 1);
    typeB.ForceRenderSelected(bUnlocked && currentType == 1);
    typeC.SetActive(cUnlocked && currentType != 2);
    typeC.ForceRenderSelected(cUnlocked && currentType == 2);
    for (TextButton *button : {&typeA, &typeB, &typeC}) button->ForceRenderOff(false);

    // With two tabs, both move 22 pixels right to sit centred. The third stays in the button list
    // and is only moved off the screen.
    if (TwoLayouts(currentShipId)) {
        typeA.SetLocation(Point(typeALoc.x + typeAOffset + 22, typeALoc.y));
        typeB.SetLocation(Point(typeBLoc.x + typeBOffset + 22, typeBLoc.y));
        typeC.SetLocation(Point(typeCLoc.x + 2000, typeCLoc.y));
    } else {
        typeA.SetLocation(Point(typeALoc.x + typeAOffset, typeALoc.y));
        typeB.SetLocation(Point(typeBLoc.x + typeBOffset, typeBLoc.y));
        typeC.SetLocation(Point(typeCLoc.x + typeCOffset, typeCLoc.y));
    }
}

/*------------------------------- Boxes --------------------------------*/

void ShipBuilder::ClearEquipmentBoxes()
{
    // Crew boxes are in both lists, so they are deleted through this one and merely dropped from
    // vCrewBoxes.
    for (EquipmentBox *box : vEquipmentBoxes) delete box;
    vEquipmentBoxes.clear();
    vCrewBoxes.clear();
}

void ShipBuilder::ClearSystemBoxes()
{
    for (SystemCustomBox *box : sysBoxes) delete box;
    sysBoxes.clear();
}

void ShipBuilder::ClearBoxes()
{
    ClearEquipmentBoxes();
    ClearSystemBoxes();
}

void ShipBuilder::CreateEquipmentBoxes()
{
    ClearEquipmentBoxes();

    const ShipBlueprint &bp = currentShip->myBlueprint;
    // The boxes are 117 apart and the row stays centred near x 667 for any number of slots. Four
    // slots start at 435, 552, 669 and 786; three at 493, 610 and 727.
    for (int i = 0; i < bp.weaponSlots; ++i) {
        vEquipmentBoxes.push_back(
            new WeaponEquipBox(Point(667 - 58 * bp.weaponSlots + 117 * i, 514), currentShip->GetWeaponSystem(), i));
    }
    for (int i = 0; i < bp.droneSlots; ++i) {
        vEquipmentBoxes.push_back(
            new DroneEquipBox(Point(667 - 58 * bp.droneSlots + 117 * i, 624), currentShip->GetDroneSystem(), i));
    }
    for (int i = 0; i < 4; ++i) {
        auto *box = new CrewCustomizeBox(CREW_SLOTS[i], currentShip, i);
        // Listed twice: here for what only crew boxes can do, and in vEquipmentBoxes for drawing,
        // hovering and deletion.
        vCrewBoxes.push_back(box);
        vEquipmentBoxes.push_back(box);
    }
    for (int i = 0; i < 3; ++i) {
        auto *box = new AugmentEquipBox(AUGMENT_SLOTS[i], currentShip, i);
        box->CheckContents();
        vEquipmentBoxes.push_back(box);
    }
    for (EquipmentBox *box : vEquipmentBoxes) box->blockDetailed = true;
}

void ShipBuilder::CreateSystemBoxes()
{
    ClearSystemBoxes();
    // x only advances for a system the ship has, so the row has no gaps. Three systems stand at
    // 360, 398 and 436 whatever their ids.
    int x = 360;
    for (int id = 0; id < 16; ++id) {
        if (!currentShip->HasSystem(id)) continue;
        auto *box = new SystemCustomBox(Point(x, 425), currentShip->GetSystem(id), currentShip);
        box->bShowPower = true;
        box->bSimplePower = true;
        sysBoxes.push_back(box);
        x += 38;
    }
}

void ShipBuilder::SetupShipAchievements()
{
    shipAchievements.clear();
    selectedAch = -1;
    const std::vector<CAchievement *> list =
        AchievementTracker::Tracker.GetShipAchievements(ScoreKeeper::Keeper.GetShipBlueprint(currentShipId));
    const int P = shipAchPadding;
    // The padding is spread over the gaps: a fifth before the first icon, three tenths after each
    // of the first two and a fifth after the third. With P = 20 the large icons stand at x 25, 101
    // and 177.
    Point at(21 + P / 5, 404);
    for (size_t i = 0; i < list.size(); ++i) {
        ShipAchievementInfo info;
        info.achievement = list[i];
        info.position = at;
        info.dimension = i < 3 ? 64 : 32;
        shipAchievements.push_back(info);
        if (i < 2) {
            // The first three icons form a row. The fourth goes to the right of them and 34 lower,
            // and the fifth moves back up above it.
            at.x += 3 * P / 10 + 70;
        } else if (i == 2) {
            at.y += 34;
            at.x += P / 5 + 83;
        } else {
            at.y -= 34;
        }
    }
}

/*------------------------------ Per frame -----------------------------*/

CrewCustomizeBox *ShipBuilder::TypingCrewBox() const
{
    // Covers both ways of renaming a crew member. The box found also receives the typed text in
    // OnTextInput and OnTextEvent.
    for (CrewCustomizeBox *box : vCrewBoxes) {
        if (box->bQuickRenaming || box->bRenaming) return box;
    }
    return nullptr;
}

bool ShipBuilder::TypingAnyName() const { return bRenaming || TypingCrewBox(); }

void ShipBuilder::OnLoop()
{
    if (TutorialManager::Tutorial.Running()) TutorialManager::Tutorial.Stop();
    if (shipSelect.bOpen) {
        encourageShipList = false;
        shipSelect.OnLoop();
    }

    // Counts ships by their first layout only, although RandomShip draws from all layouts.
    int shipsWithA = 0;
    for (int ship = 0; ship < 10; ++ship) shipsWithA += Unlocked(ship, 0) ? 1 : 0;
    randomButton.SetActive(shipsWithA > 1);

    // OnRender sets openedList as soon as it draws the hint, so the hint is triggered once. The
    // flag then keeps it on screen until the list is opened.
    if (Settings::settings.openedList == 0 && !encourageShipList) {
        // Starts at 1 to skip the first layout of ship 0. Here the layout runs fastest, unlike in
        // RandomShip: 5 is ship 1 in layout 2.
        for (int j = 1; j < 30; ++j) {
            if (Unlocked(j / 3, j % 3)) {
                encourageShipList = true;
                break;
            }
        }
    }

    if (bRenaming) {
        nameInput.OnLoop();
        // The input field ends the renaming by going inactive. Only then is its text taken over,
        // and an empty name is replaced by a library text.
        if (!nameInput.GetActive()) {
            bRenaming = false;
            currentName = nameInput.GetText();
            nameInput.Stop();
            if (currentName.empty()) {
                currentName = BuilderText("nameless_one");
                nameInput.SetText(currentName);
            }
        }
    }

    tracker.Update();
    if (currentShip) currentShip->OnLoop();

    const bool others = GetNextShipId() != currentShipId;
    leftButton.SetActive(others);
    rightButton.SetActive(others);

    CrewMemberFactory::Factory.OnLoop();
    showButton.SetText(TextString(bShowRooms ? "ship_hiderooms_button" : "ship_showrooms_button"));

    // Set on every frame, because any change of ship brings a new ShipManager without these
    // settings.
    if (currentShip) {
        currentShip->iCustomizeMode = 2;
        currentShip->bShowRoom = bShowRooms;
    }
    // Gathered anew each frame, so a mode begun by a click takes effect for the whole screen from
    // the next OnLoop.
    bCustomizingCrew = false;
    for (CrewCustomizeBox *box : vCrewBoxes) bCustomizingCrew = bCustomizingCrew || box->bCustomizing;
    for (EquipmentBox *box : vEquipmentBoxes) box->CheckContents();
    // The bar is a cursor shown while typing. MouseClick ignores clicks during renaming, so start
    // cannot be pressed with the bar in the name.
    if (currentShip) currentShip->myBlueprint.name = TextString(currentName + (bRenaming ? "|" : ""), true);
    MouseControl::Mouse.SetHideMouse(bRenaming);

    for (Animation &anim : animations) anim.Update();
    MoveWalkingMan();
}

// Runs a closed path. The figure walks down to y 400, then diagonally right to y 460, and jumps
// back to y 100 near x 1275. From there it drifts left until x 1245 and goes straight down again.
// The steps scale with the speed factor.
void ShipBuilder::MoveWalkingMan()
{
    const float s = CFPS::FPSControl.GetSpeedFactor();
    float &x = walkingManPos.x;
    float &y = walkingManPos.y;
    y += s;
    if (y > 400.0f) x += s;
    if (y > 460.0f) {
        y = 100.0f;
        x = 1275.0f - s;
    } else if (x > 1245.0f && y < 400.0f) {
        x -= s;
    }
    walkingMan.SetPosition(Point(int(x), int(y)));
    walkingMan.Update();
}

void ShipBuilder::OnRender()
{
    const bool dimmed = shipSelect.bOpen;
    // Everything below is darkened while the ship list is open. The tint comes off before the list
    // is drawn.
    if (dimmed) CSurface::GL_SetColorTint(GL_Color(0.25f, 0.25f, 0.25f, 1.0f));

    CSurface::GL_DisableBlend();
    CSurface::GL_RenderPrimitive(baseImage);
    CSurface::GL_EnableBlend();
    for (GL_Primitive *frame : {shipEquipBox, shipSelectBox, shipAchBox, advancedButtonBox}) {
        CSurface::GL_RenderPrimitive(frame);
    }

    CSurface::GL_SetColor(TEXT_COLOR);
    for (const FrameTitle &title : FRAME_TITLES) {
        freetype::easy_print(62, float(title.position.x), float(title.position.y), BuilderText(title.text));
    }
    CSurface::GL_SetColor(ON_COLOR);
    // The frame grows to the right from a fixed left edge, so its centre moves by half the
    // padding.
    freetype::easy_printCenter(13, float(124 + shipAchPadding / 2), 374.0f, BuilderText("hangar_achievements_title"));
    freetype::easy_printCenter(13, float(1109 + advancedTitleOffset), 400.0f, BuilderText("hangar_advanced_title"));

    CSurface::GL_SetColor(BUILDER_WHITE);
    const bool allowed = StartAllowed(currentShipId, currentType, Settings::GetDlcEnabled());
    CSurface::GL_PushMatrix();
    // The tint lies over the ship and the start frame. It is removed before the warning, which
    // would otherwise be greyed as well.
    if (!allowed) CSurface::GL_SetColorTint(GL_Color(0.5f, 0.5f, 0.5f, 1.0f));
    if (currentShip) {
        CSurface::GL_Translate(float(currentShip->ship.horizontal_shift + 365),
                               float(currentShip->ship.vertical_shift + 30));
        currentShip->OnRender(true, false);
    }
    CSurface::GL_PopMatrix();
    CSurface::GL_RenderPrimitive(startButtonBox);
    if (!allowed) {
        CSurface::GL_RemoveColorTint();
        CSurface::GL_RenderPrimitive(enableAdvancedPrimitive);
    }
    // Refreshed here, before the buttons are drawn, since it depends on the ship, the layout and
    // the advanced switch.
    startButton.SetActive(allowed);

    for (Animation &anim : animations) anim.OnRender(1.0f, BUILDER_WHITE, false);
    walkingMan.OnRender(1.0f, BUILDER_WHITE, false);

    CSurface::GL_RenderPrimitive(nameBoxPrimitive);

    // While one crew member is being customised, the boxes that can hold crew are hidden. The one
    // in use is drawn on its own further down.
    auto shown = [this](EquipmentBox *box) { return box->CanDoJob() && !(bCustomizingCrew && box->CanHoldCrew()); };
    for (EquipmentBox *box : vEquipmentBoxes) {
        if (shown(box)) box->OnRender(false);
    }
    // Labels get a pass of their own, so that no neighbouring box is drawn over them.
    for (EquipmentBox *box : vEquipmentBoxes) {
        if (shown(box)) box->RenderLabels(false);
    }
    for (CrewCustomizeBox *box : vCrewBoxes) {
        if (box->bCustomizing) box->OnRender(false);
    }
    for (SystemCustomBox *box : sysBoxes) box->OnRender(true);
    for (GenericButton *button : buttons) button->OnRender();

    if (encourageShipList) {
        Settings::settings.openedList = 1;
        const Point at = listButton.position;
        // A solid red arrow with a white one over it at changing alpha, which makes the arrow
        // pulse between the two colours.
        CSurface::GL_BlitPixelImage(arrow, float(at.x + 75), float(at.y - 4), 164.0f, 38.0f, 0.0f,
                                    GL_Color(1.0f, 0.0f, 0.0f, 1.0f), true);
        CSurface::GL_BlitPixelImage(arrow, float(at.x + 75), float(at.y - 4), 164.0f, 38.0f, 0.0f,
                                    GL_Color(1.0f, 1.0f, 1.0f, tracker.GetAlphaLevel(false)), true);
        if (descBox) descBox->Draw(at.x + 245, at.y - 47);
        CSurface::GL_SetColor(BUILDER_WHITE);
        freetype::easy_printAutoNewlines(12, float(at.x + 265), float(at.y - 27), 308,
                                         BuilderText("tutorial_list_open"));
    }

    CSurface::GL_SetColor(BUILDER_WHITE);
    nameInput.OnRender(24, Point(273, 7));
    if (bRenaming) {
        const std::string hint = BuilderText("rename");
        const int w = BuilderMeasuredWidth(12, hint);
        // Centred on x 227 but never further left than 6. A hint 500 wide would start at -23 and
        // is moved to 6.
        freetype::easy_print(12, float(std::max(6, 227 - w / 2)), 65.0f, hint);
    }

    if (currentShip) {
        CSurface::GL_SetColor(ON_COLOR);
        // These notes fall in the rows where the weapon and drone boxes would stand.
        if (!currentShip->HasSystem(3))
            freetype::easy_printCenter(63, 662.0f, 539.0f, BuilderText("equipment_no_system"));
        if (!currentShip->HasSystem(4))
            freetype::easy_printCenter(63, 662.0f, 649.0f, BuilderText("equipment_no_system"));
    }

    CSurface::GL_SetColor(BUILDER_WHITE);
    for (size_t i = 0; i < shipAchievements.size(); ++i) {
        const ShipAchievementInfo &info = shipAchievements[i];
        const bool hovered = int(i) == selectedAch;
        int style = hovered ? CAchievement::BOX_SELECTED : CAchievement::BOX_UNSELECTED;
        // The split at three matches SetupShipAchievements, which gives the first three icons 64
        // pixels and the others 32.
        if (i >= 3) style = hovered ? CAchievement::MINI_SELECTED : CAchievement::MINI_UNSELECTED;
        if (info.achievement) info.achievement->OnRender(info.position, style, true);
    }

    // Only the tint pushed above is ours to take off: the caller's stays.
    if (dimmed) CSurface::GL_RemoveColorTint();

    if (shipSelect.bOpen) {
        shipSelect.OnRender();
    } else {
        infoBox.OnRender();
    }
}

/*-------------------------------- Input -------------------------------*/

void ShipBuilder::MouseMove(int x, int y)
{
    infoBox.Clear();
    infoBox.location = INFO_BOX_LOC;

    // While a name is being typed, the buttons and boxes keep their hover state. The achievements
    // below are still tested.
    if (!TypingAnyName()) {
        if (shipSelect.bOpen) {
            shipSelect.MouseMove(x, y);
            return;
        }
        for (GenericButton *button : buttons) button->MouseMove(x, y, false);

        for (EquipmentBox *box : vEquipmentBoxes) {
            // Cleared before the tests that skip a box, so one that has become hidden or empty
            // does not go on glowing.
            box->bGlow = false;
            if (!box->CanDoJob()) continue;
            if (bCustomizingCrew && box->CanHoldCrew()) continue;
            if (box->IsEmpty()) continue;
            box->MouseMove(x, y);
            if (box->bMouseHovering) {
                box->bGlow = true;
                box->SetBlueprint(&infoBox, false);
            }
        }
        // A crew box in use is passed over above when it can hold crew, so it gets its mouse moves
        // here.
        for (CrewCustomizeBox *box : vCrewBoxes) {
            if (box->bCustomizing) box->MouseMove(x, y);
        }
        for (SystemCustomBox *box : sysBoxes) {
            box->MouseMove(x, y);
            if (!box->GetMouseHover()) continue;
            infoBox.SetSystem(box->pSystem, 0, 0, 0);
            // Keeps the right edge at x 1282, as the width depends on the system and its highest
            // level.
            infoBox.location =
                Point(1282 - InfoBox::CalcWidthForSystem(box->pSystem->GetId(), box->pSystem->maxLevel), 30);
        }
        UpdateSwitchDescription(x, y);
    }

    selectedAch = -1;
    for (size_t i = 0; i < shipAchievements.size(); ++i) {
        const ShipAchievementInfo &info = shipAchievements[i];
        // The edges do not count: an icon of 64 pixels at x 21 reacts from 22 to 84.
        if (info.position.x < x && x < info.position.x + info.dimension && info.position.y < y &&
            y < info.position.y + info.dimension) {
            AchievementTracker::Tracker.SetTooltip(info.achievement);
            selectedAch = int(i);
        }
    }
}

void ShipBuilder::UpdateSwitchDescription(int x, int y)
{
    struct Switch {
        const TextButton *button;
        const char *title;
        const char *text;
    };
    // The difficulties first, then the advanced switch: a pointer over
    // two boxes describes the first listed.
    const Switch difficulties[3] = {{&hardButton, "hard_title", "hard_text"},
                                    {&normalButton, "normal_title", "normal_text"},
                                    {&easyButton, "easy_title", "easy_text"}};
    const Switch advanced[2] = {{&advancedOnButton, "advanced_on_title", "advanced_on_text"},
                                {&advancedOffButton, "advanced_off_title", "advanced_off_text"}};
    auto describe = [this](const Switch &sw) {
        Description desc;
        desc.title = TextString(BuilderText(sw.title), true);
        desc.description = TextString(BuilderText(sw.text), true);
        infoBox.SetDescription(desc, -1, -1, InfoBox::EXPAND_NONE);
    };
    for (const Switch &sw : difficulties) {
        if (sw.button->ContainsMouse(x, y)) {
            describe(sw);
            break;
        }
    }
    for (const Switch &sw : advanced) {
        if (sw.button->ContainsMouse(x, y)) {
            describe(sw);
            break;
        }
    }
}

void ShipBuilder::MouseClick(int x, int y)
{
    (void)x;
    (void)y;
    // The position is not used. Clicks act on the hover states left by the last MouseMove, and
    // none are taken while the ship is being renamed.
    if (bRenaming) return;

    if (shipSelect.bOpen) {
        shipSelect.MouseClick();
        // -1 means the click picked no ship and the list stays open. Either way the click ends
        // here and does not reach the hangar underneath.
        const int picked = shipSelect.GetSelection();
        if (picked != -1) {
            ReplaceShip(picked, shipSelect.currentType);
            shipSelect.Close();
        }
        return;
    }

    for (CrewCustomizeBox *box : vCrewBoxes) {
        // Only one crew member can be customised at a time. While that goes on, each box gets
        // plain clicks instead.
        if (!bCustomizingCrew && box->customizeButton.Hovering()) {
            box->SetCustomizeMode(Point(100, 542));
        } else {
            box->MouseClick();
        }
    }

    // Stores the level and keeps the three buttons in step with it, the chosen one being inactive.
    auto setDifficulty = [this](int level) {
        Settings::settings.difficulty = level;
        easyButton.SetActive(level != 0);
        normalButton.SetActive(level != 1);
        hardButton.SetActive(level != 2);
    };
    // The shown ship is told at once, so it matches the switch without being rebuilt.
    auto setAdvanced = [this](bool on) {
        Settings::settings.bDlcEnabled = on;
        if (currentShip) currentShip->CheckDlcEnabled();
        advancedOffButton.SetActive(on);
        advancedOnButton.SetActive(!on);
    };

    // One click triggers at most one of these actions, the first whose button is hovered.
    if (startButton.Hovering()) {
        // Only marks the choice as made. The ship is collected through GetShip, and the screen
        // stays open until Close is called.
        bDone = true;
    } else if (hardButton.Hovering()) {
        setDifficulty(2);
    } else if (easyButton.Hovering()) {
        setDifficulty(0);
    } else if (normalButton.Hovering()) {
        setDifficulty(1);
    } else if (renameButton.Hovering()) {
        bRenaming = true;
        nameInput.Start();
    } else if (leftButton.Hovering()) {
        CycleShipPrevious();
    } else if (rightButton.Hovering()) {
        CycleShipNext();
    } else if (showButton.Hovering()) {
        bShowRooms = !bShowRooms;
    } else if (listButton.Hovering()) {
        shipSelect.Open(currentShipId, currentType);
    } else if (typeA.Hovering()) {
        SwapType(0);
    } else if (typeB.Hovering()) {
        SwapType(1);
    } else if (typeC.Hovering()) {
        SwapType(2);
    } else if (advancedOffButton.Hovering()) {
        setAdvanced(false);
    } else if (advancedOnButton.Hovering()) {
        setAdvanced(true);
    } else if (randomButton.Hovering()) {
        RandomShip();
    }
}

void ShipBuilder::OnKeyDown(int key)
{
    if (shipSelect.bOpen) {
        shipSelect.KeyDown(key);
        // Escape closes just the list here. Because of the return it does not also leave the
        // hangar.
        if (key == SDLK_ESCAPE) shipSelect.Close();
        return;
    }
    // Arrows and Escape must not change or drop the ship while a name is being typed. The text
    // itself comes in through OnTextInput and OnTextEvent.
    if (TypingAnyName()) return;

    switch (key) {
    case SDLK_RIGHT:
        // Without an unlocked neighbour, cycling would rebuild the same ship for nothing.
        if (GetNextShipId() != currentShipId) CycleShipNext();
        break;
    case SDLK_LEFT:
        if (GetPrevShipId() != currentShipId) CycleShipPrevious();
        break;
    case SDLK_UP:
        CycleTypeNext();
        break;
    case SDLK_DOWN:
        CycleTypePrev();
        break;
    case SDLK_ESCAPE:
        // Leaving without a start: nobody takes the ship, so it is deleted here. Close does not do
        // it.
        DeleteShip();
        Close();
        break;
    default:
        break;
    }
}

void ShipBuilder::OnKeyUp(int) {}

void ShipBuilder::OnTextInput(int ch)
{
    // The field of the ship's name and that of a crew box are tested separately, and each gets the
    // text only while it is in use.
    if (nameInput.GetActive()) nameInput.OnTextInput(ch);
    if (CrewCustomizeBox *box = TypingCrewBox()) box->OnTextInput(ch);
}

void ShipBuilder::OnTextEvent(CEvent::TextEvent event)
{
    if (nameInput.GetActive()) nameInput.OnTextEvent(event);
    if (CrewCustomizeBox *box = TypingCrewBox()) box->OnTextEvent(event);
}

/*----------------------------- Hand-over ------------------------------*/

ShipManager *ShipBuilder::GetShip()
{
    // Null until start has been clicked. After that the caller takes over the ship, although
    // currentShip goes on pointing to it until the next Open replaces the pointer.
    if (!bDone || !currentShip) return nullptr;
    currentShip->SaveToBlueprint(true);
    return currentShip;
}

// Makes a ready ship without the hangar: no Open is needed and no member is changed. The caller
// owns the result.
ShipManager *ShipBuilder::QuickPlayShip(bool tutorial)
{
    const ShipBlueprint *bp =
        BlueprintManager::Blueprints.GetShipBlueprint(tutorial ? "PLAYER_SHIP_TUTORIAL" : "PLAYER_SHIP_HARD", -1);
    auto *ship = new ShipManager(0);
    ship->OnInit(bp, 0);
    ship->SaveToBlueprint(true);
    return ship;
}
