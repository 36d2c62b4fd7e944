// The screen walk, linked into the game's own program (src/main.cpp and the
// engine's process entry) beneath the input front end as the playthrough's
// driver is (program_driver.h: input layer and frame clock).  At each frame
// it looks at the game and presses, moves and clicks as a player would, through every screen a player meets: the first start's
// language chooser, the title with its options (and the four controls
// pages), both pages of statistics and the credits rolled to their end, the
// hangar with its ship list and a system tooltip, a run's first dialog, the
// fight screen with a power tooltip, the upgrade, equipment and crew
// windows, the star map, the pause menu with its options and controls, an
// event's reward, a store of systems, weapons, drones and crew (repair, a
// purchase, its second page, selling), an enemy with weapon and crew
// tooltips, an event of several choices with blue ones and one with losses,
// the game over window with its statistics, the tutorial's steps, then the
// "End this run?" box, the ship list's tooltips, and a run with ten systems
// on the power bar (its power tooltip, the upgrades window with a system
// hovered, an augment's tooltip, the hull, shields and system warnings, a
// ship unlocked, the failed-save box, the sector choice at an exit beacon)
// lost with the ship destroyed, its game over window and statistics; then a
// run won (the flagship destroyed, the credits over the victory window) and
// one lost with its crew.
//
// ZARVEL_WALK_LANGUAGE picks the language at the chooser: "en" or any code
// the chooser lists ("es", "ja", "zh-Hans", ...).  ZARVEL_WALK_OUT names the
// folder the screens go to, as NN-name.png, with contact.png beside them
// (default: the working folder).
// walk.txt there notes each step: "screen NN-name texts N language CODE"
// (the texts that screen drew and the language the game drew them in) or
// "failed STEP"; a step that does not come about within its frames, or a
// hover whose target is not on the screen, is noted and skipped, and the
// walk goes on.  With ZARVEL_TEXT_FIT set, the text layer records each text
// drawn with its box and each image, and the walk writes to fit.txt there,
// for every screen, each text fault (text_fit in src/Utilities/TextFit.h):
//   SCREEN<TAB>KIND<TAB>TEXT ID<TAB>FONT<TAB>BOX<TAB>INK<TAB>TEXT<TAB>OTHER
// KIND is "screen", "box", "unboxed", "covered" (OTHER the image) or
// "overlap" (OTHER the text drawn under it).  A fit.txt that cannot be made
// or written is a failed step.
#include "BossShip.h"
#include "CApp.h"
#include "CompleteShip.h"
#include "Gameplay/ScoreKeeper.h"
#include "Gameplay/TutorialManager.h"
#include "Gameplay/World/EventGenerator.h"
#include "Gameplay/World/StarMap.h"
#include "Gameplay/World/WorldManager.h"
#include "Ship/CrewMember.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "UserInterface/ArmamentBox.h"
#include "UserInterface/CommandGui.h"
#include "UserInterface/CrewBox.h"
#include "UserInterface/GameOver.h"
#include "UserInterface/MenuCommands.h"
#include "UserInterface/MenuScreen.h"
#include "UserInterface/OptionsScreen.h"
#include "UserInterface/ShipSelect.h"
#include "UserInterface/NewSystemBoxes.h"
#include "UserInterface/ShipBuilder.h"
#include "UserInterface/Store.h"
#include "UserInterface/Storebox.h"
#include "UserInterface/EquipmentBox.h"
#include "UserInterface/Upgrades.h"
#include "UserInterface/SystemBox.h"
#include "Utilities/Random.h"
#include "Utilities/Globals.h"
#include "Utilities/TextFit.h"
#include "Utilities/TextLibrary.h"

#include <quarn/input.h>
#include <quarn/random.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "png_writer.h"
#include "program_driver.h"
#include "rasterise.h"

namespace {

using namespace program_driver;

std::string Env(const char *name, const char *otherwise)
{
    const char *value = std::getenv(name);
    return value && *value ? value : otherwise;
}

std::ofstream &Notes()
{
    static std::ofstream notes(Env("ZARVEL_WALK_OUT", ".") + "/walk.txt");
    return notes;
}

void Note(const std::string &key, const std::string &value = "")
{
    Notes() << key << (value.empty() ? "" : " ") << value << "\n";
    Notes().flush();
}

/*------------------------------ Screens ------------------------------*/

// Screens are looked at, not shipped: zlib's fastest level keeps writing
// them a small part of the walk.
constexpr int kFastPng = 1;

struct Shot {
    std::string name;
    std::vector<uint8_t> rgba;  // top row first
};
std::vector<Shot> shots;
int screenNumber = 0;

std::string Numbered(const std::string &name)
{
    char prefix[16];  // room for any int
    std::snprintf(prefix, sizeof prefix, "%02d-", ++screenNumber);
    return prefix + name;
}

void Save(const std::string &name)
{
    Shot shot{Numbered(name), {}};
    if (!ReadFrame(&shot.rgba)) {
        Note("failed", "grab " + name);
        return;
    }
    std::string error;
    const std::string out = Env("ZARVEL_WALK_OUT", ".") + "/" + shot.name + ".png";
    if (!artgen::write_png(out, W, H, shot.rgba, &error, kFastPng)) Note("failed", "write " + out + ": " + error);
    const std::string language = Globals::Library.GetLanguage();
    if (text_fit::Active()) {
        const int texts = text_fit::MarkScreen(shot.name);
        if (texts < 0) Note("failed", "write fit.txt at " + shot.name);
        Note("screen", shot.name + " texts " + std::to_string(std::max(texts, 0)) + " language " +
                           (language.empty() ? "en" : language));
    } else {
        Note("screen", shot.name + " language " + (language.empty() ? "en" : language));
    }
    // The sheet keeps a quarter of each side.
    std::vector<uint8_t> small(size_t(W / 4) * (H / 4) * 4);
    for (int y = 0; y < H / 4; ++y) {
        for (int x = 0; x < W / 4; ++x) {
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < 4; ++dy) {
                    for (int dx = 0; dx < 4; ++dx) sum += shot.rgba[(size_t(y * 4 + dy) * W + x * 4 + dx) * 4 + c];
                }
                small[(size_t(y) * (W / 4) + x) * 4 + c] = uint8_t(sum / 16);
            }
        }
    }
    shot.rgba = std::move(small);
    shots.push_back(std::move(shot));
}

void WriteSheet()
{
    if (shots.empty()) return;
    const int w = W / 4, h = H / 4, columns = 5, gap = 4;
    const int rows = int((shots.size() + columns - 1) / columns);
    const int sheetW = columns * (w + gap) + gap, sheetH = rows * (h + gap) + gap;
    std::vector<uint8_t> sheet(size_t(sheetW) * sheetH * 4, 0);
    for (size_t i = 3; i < sheet.size(); i += 4) sheet[i] = 255;
    for (size_t n = 0; n < shots.size(); ++n) {
        const int ox = gap + int(n % columns) * (w + gap), oy = gap + int(n / columns) * (h + gap);
        for (int y = 0; y < h; ++y) {
            std::copy_n(&shots[n].rgba[size_t(y) * w * 4], size_t(w) * 4, &sheet[(size_t(oy + y) * sheetW + ox) * 4]);
        }
    }
    std::string error;
    const std::string out = Env("ZARVEL_WALK_OUT", ".") + "/contact.png";
    if (!artgen::write_png(out, sheetW, sheetH, sheet, &error, kFastPng)) Note("failed", "write " + out + ": " + error);
}

/*------------------------------- Script ------------------------------*/

class Walker {
public:
    Walker()
    {
        chooserRow = ChooserRow(std::getenv("ZARVEL_WALK_LANGUAGE"));
        Script();
    }

    void Update()
    {
        if (!p_theApp || next >= steps.size()) return;
        Step &step = steps[next];
        if (step.run()) {
            Advance();
        } else if (++stepFrames > step.limit) {
            Note("failed", step.name);
            Advance();
        }
        // Only the frame a screen is saved from needs its pixels (the game
        // keeps nothing drawn from one frame to the next): the others still
        // run and issue every call, but are not rasterised (most of a walk's
        // time otherwise).
        rasterise::Frames(next >= steps.size() || steps[next].name.rfind("shoot-", 0) == 0);
    }

private:
    void Advance()
    {
        ++next;
        stepFrames = waited = 0;
        hand.Reset();
        if (next == steps.size()) {
            WriteSheet();
            if (text_fit::Active()) Note("fit-check-seconds", std::to_string(text_fit::CheckSeconds()));
            text_fit::Finish();
            RequestQuit();
        }
    }

    CApp *App() { return p_theApp; }
    CommandGui &Gui() { return *App()->gui; }
    WorldManager &World() { return *App()->world; }
    bool InRun() { return !App()->menu.bOpen && !App()->langChooser.bOpen && World().bStartedGame; }
    bool Jumping() { return World().playerShip && World().playerShip->shipManager->GetIsJumping(); }

    bool Press(Point at) { return hand.Press(at); }
    // Escape every 20 frames until `closed` holds.
    bool EscapeUntil(const std::function<bool()> &closed)
    {
        if (closed()) return true;
        if (waited++ % 20 == 0) Key(KEY_ESCAPE);
        return false;
    }

    void Add(const std::string &name, int limit, std::function<bool()> run)
    {
        steps.push_back(Step{name, limit, std::move(run)});
    }
    // Two frames for the screen to settle, then it is saved.
    void Shoot(const std::string &name)
    {
        Add("wait-" + name, 4, [this] { return ++waited >= 3; });
        Add("shoot-" + name, 1, [name] {
            Save(name);
            return true;
        });
    }
    // The pointer is moved to the target, and the screen shot; a target not
    // on the screen fails the step (the shot would show nothing hovered).
    void Hover(const std::string &name, std::function<std::optional<Point>()> at)
    {
        Add("hover-" + name, 3, [at] {
            const std::optional<Point> target = at();
            if (target) Move(*target);
            return target.has_value();
        });
        Shoot(name);
    }
    // The pointer moved off everything to a quiet spot.
    void Rest(const std::string &name) { Hover(name, [] { return Point(640, 700); }); }
    // A hover whose tooltip comes after the pointer has rested a while.
    void HoverTooltip(const std::string &name, std::function<std::optional<Point>()> at)
    {
        Add("hover-" + name, 3, [at] {
            const std::optional<Point> target = at();
            if (target) Move(*target);
            return target.has_value();
        });
        Add("tooltip-rest-" + name, 40, [this] { return ++waited >= 20; });
        Shoot(name);
    }
    // Clicks the button of `command` in a window's list of commands.
    template <class Window>
    void PressCommand(Window &window, int command)
    {
        for (size_t i = 0; i < window.commands.size() && i < window.buttons.size(); ++i) {
            if (window.commands[i] == command) Press(Centre(window.buttons[i]->GetHitBox()));
        }
    }
    // A run started from the hangar with the random numbers seeded, its
    // opening dialog answered.
    void StartRun(const std::string &name, int seed)
    {
        Add(name, 900, [this, seed] {
            if (InRun()) return true;
            if (hand.Stage() == 2) {
                srandom32(uint32_t(seed));
                crt::srand(uint32_t(seed));
            }
            if (App()->menu.shipBuilder.bOpen) Press(Centre(App()->menu.shipBuilder.startButton.GetHitBox()));
            return false;
        });
        Add(name + "-dialog", 900, [this] { return Gui().choiceBox.bOpen && !Jumping(); });
        Add(name + "-dialog-answered", 600, [this] { return AnswerDialog(); });
    }
    // From an open game over window to the hangar.
    void GameOverToHangar(const std::string &name)
    {
        Add(name, 300, [this] {
            if (App()->menu.bOpen && App()->menu.shipBuilder.bOpen) return true;
            if (Gui().gameOverScreen.bOpen) PressCommand(Gui().gameOverScreen, HANGAR);
            return false;
        });
    }
    // Waits for the game over window, lets it settle and shoots it.
    void GameOverShot(const std::string &name)
    {
        Add(name + "-open", 900, [this] { return Gui().gameOverScreen.bOpen && !Gui().gameOverScreen.bShowingCredits; });
        Add(name + "-settle", 200, [this] { return ++waited >= 90; });
        Shoot(name);
    }
    // The first choice of the open dialog, then its answer's dialog.
    void AnswerOnce(const std::string &name)
    {
        Add(name, 300, [this] {
            const ChoiceBox &box = Gui().choiceBox;
            if (waited == 0) {
                if (!box.bOpen) return false;
                Key(KEY_1);
                ++waited;
                return false;
            }
            return box.bOpen && ++waited >= 30;
        });
    }

    bool AnswerDialog()
    {
        const ChoiceBox &box = Gui().choiceBox;
        if (!box.bOpen) return true;
        if (Jumping()) return false;
        if (waited++ % 10 == 0) {
            for (size_t i = 0; i < box.choices.size() && i < 9; ++i) {
                if (box.choices[i].type != ChoiceText::CHOICE_INVALID) {
                    Key(KEY_1 + int(i));
                    break;
                }
            }
        }
        return false;
    }

    void ControlsPages(OptionsScreen &(Walker::*options)(), const std::string &where)
    {
        Add(where + "-controls", 60, [this, options] {
            OptionsScreen &o = (this->*options)();
            if (o.bCustomizeControls) return true;
            if (o.choiceControls < 0 || o.choiceControls >= int(o.choiceBoxes.size())) return false;
            Press(Centre(o.choiceBoxes[o.choiceControls]));
            return false;
        });
        for (int page = 0; page < 4; ++page) {
            Add(where + "-controls-page-" + std::to_string(page + 1), 60, [this, options, page] {
                OptionsScreen &o = (this->*options)();
                if (o.controls.currentPage == page) return true;
                Press(Centre(o.controls.pageButtons[page].GetHitBox()));
                return false;
            });
            Shoot(where + "-controls-" + std::to_string(page + 1));
        }
    }
    OptionsScreen &TitleOptions() { return App()->menu.optionScreen; }
    OptionsScreen &RunOptions() { return Gui().optionsBox; }

    // The hangar's achievement plates, the first hovered for its tooltip.
    void HangarAchievements()
    {
        Hover("hangar-achievement", [this]() -> std::optional<Point> {
            const auto &plates = App()->menu.shipBuilder.shipAchievements;
            if (plates.empty()) return std::nullopt;
            return plates[0].position + Point(plates[0].dimension / 2, plates[0].dimension / 2);
        });
    }

    // A beacon's event made where the run stands, as a jump would make it.
    bool Arrive(const char *event)
    {
        LocationEvent *made = EventGenerator::Generator.GetBaseEvent(event, 1, true, 1);
        if (!made) {
            Note("failed", std::string("no event ") + event);
            return true;
        }
        World().UpdateLocation(made);
        return true;
    }

    // Beacons the run meets: an event with a reward, a store (its buy and
    // sell sides, an item hovered) and a hostile ship in the enemy window.
    void BeaconScreens()
    {
        Add("reward-event", 1, [this] { return Arrive("ZV_QUEST_COURIER_DROP"); });
        Add("reward-dialog", 120, [this] { return Gui().choiceBox.bOpen; });
        Shoot("event-reward");
        Add("reward-answered", 600, [this] { return AnswerDialog(); });

        Add("store-event", 1, [this] { return Arrive("ZV_STORE"); });
        Add("store-dialog-answered", 600, [this] { return AnswerDialog(); });
        Add("store", 120, [this] {
            if (Gui().storeScreens.bOpen) return true;
            Press(Centre(Gui().storeButton.GetHitBox()));
            return false;
        });
        // Stocked as a store can be: systems and weapons on the first page,
        // drones and crew on the second.
        Add("store-stocked", 1, [this] {
            Store *store = OpenStore();
            ShipManager *ship = World().playerShip ? World().playerShip->shipManager : nullptr;
            if (!store || !ship) return false;
            // The same stock on every walk.
            Globals::RNG.SetSeed(7);
            srandom32(7);
            crt::srand(7);
            store->Clear();
            store->shopper = ship;
            store->sectionCount = 4;
            const int kinds[4] = {Store::STORE_SYSTEMS, Store::STORE_WEAPONS, Store::STORE_DRONES, Store::STORE_CREW};
            for (int s = 0; s < 4; ++s) {
                store->types[s] = kinds[s];
                store->CreateStoreBoxes(kinds[s], &Gui().equipScreen);
            }
            store->SetPositions();
            // Scrap to buy with, and a hull to repair (set, not hit: a hit
            // shakes the screen for as long as the store pauses the game).
            Gui().RunCommand("SCRAP 400");
            ship->ship.hullIntegrity.first = std::max(1, ship->ship.hullIntegrity.first - 6);
            return true;
        });
        Rest("store-buy");
        Hover("store-item-tooltip", [this]() -> std::optional<Point> {
            TabbedWindow &window = Gui().storeScreens;
            const Store *store = window.windows.empty() ? nullptr : dynamic_cast<const Store *>(window.windows[0]);
            if (!store || store->vStoreBoxes.empty()) return std::nullopt;
            // The lower right corner, off the item's name.
            const Globals::Rect box = store->vStoreBoxes[0]->button.GetHitBox();
            return Point(box.x + box.w - 4, box.y + box.h - 4);
        });
        HoverTooltip("store-repair", [this]() -> std::optional<Point> {
            Store *store = OpenStore();
            if (!store) return std::nullopt;
            for (StoreBox *box : store->vStoreBoxes) {
                if (dynamic_cast<RepairStoreBox *>(box)) return Centre(box->button.GetHitBox());
            }
            return std::nullopt;
        });
        Add("store-repaired", 60, [this] {
            Store *store = OpenStore();
            if (!store) return false;
            for (StoreBox *box : store->vStoreBoxes) {
                if (dynamic_cast<RepairStoreBox *>(box)) return Press(Centre(box->button.GetHitBox()));
            }
            return false;
        });
        // A weapon bought: its box sold, the scrap gone.
        Add("store-purchase", 60, [this] {
            Store *store = OpenStore();
            if (!store) return false;
            for (StoreBox *box : store->vStoreBoxes) {
                if (dynamic_cast<WeaponStoreBox *>(box)) return Press(Centre(box->button.GetHitBox()));
            }
            return false;
        });
        Add("store-purchase-confirmed", 60, [this] {
            Store *store = OpenStore();
            if (!store || !store->confirmDialog.bOpen) return true;
            Press(Centre(store->confirmDialog.yesButton.GetHitBox()));
            return false;
        });
        Rest("store-purchase");
        Add("store-page-2", 60, [this] {
            Store *store = OpenStore();
            if (!store) return false;
            if (store->bShowPage2) return true;
            if (store->currentButton) Press(Centre(store->currentButton->GetHitBox()));
            return false;
        });
        Rest("store-page-2");
        Add("store-sell", 60, [this] {
            TabbedWindow &window = Gui().storeScreens;
            if (window.currentTab == 1) return true;
            if (window.buttons.size() > 1) Press(Centre(window.buttons[1]->GetHitBox()));
            return false;
        });
        Rest("store-sell");
        Add("store-closed", 120, [this] { return EscapeUntil([this] { return !Gui().storeScreens.bOpen; }); });

        Add("enemy-event", 1, [this] { return Arrive("ZV_RAIDER_ATTACK"); });
        Add("enemy-dialog-answered", 600, [this] { return AnswerDialog(); });
        Add("enemy-settle", 120, [this] { return ++waited >= 60; });
        Rest("enemy-window");
        HoverTooltip("weapon-tooltip", [this]() -> std::optional<Point> {
            const WeaponControl &bar = Gui().combatControl.weapControl;
            for (ArmamentBox *box : bar.boxes) {
                // The box's lower right corner: the pointer drawn over the
                // weapon's name or hotkey would cover them.
                if (!box->Empty()) {
                    return bar.location + box->GetLocation() +
                           Point(ArmamentBox::BOX_WIDTH - 4, ArmamentBox::BOX_HEIGHT - 3);
                }
            }
            return std::nullopt;
        });
        HoverTooltip("crew-tooltip", [this]() -> std::optional<Point> {
            const auto &boxes = Gui().crewControl.crewBoxes;
            if (boxes.empty()) return std::nullopt;
            // Below the name, at the box's right end.
            const Globals::Rect &box = boxes[0]->box;
            return Point(box.x + box.w - 4, box.y + box.h - 3);
        });

        // An event of several choices, two of them asking for a weapon the
        // ship holds (one shown blue), then one whose answer takes crew.
        Add("choices-event", 1, [this] {
            Gui().RunCommand("WEAPON MISSILES_1");
            Gui().RunCommand("WEAPON LASER_BURST_1");
            return Arrive("ZV_TRADER");
        });
        Add("choices-dialog", 120, [this] { return Gui().choiceBox.bOpen && ++waited >= 10; });
        Rest("event-choices");
        Add("choices-answered", 600, [this] { return AnswerDialog(); });
        Add("losses-event", 1, [this] { return Arrive("ZV_CUSTOMS"); });
        AnswerOnce("losses-answer");
        Rest("event-losses");
        Add("losses-answered", 600, [this] { return AnswerDialog(); });
    }

    Store *OpenStore()
    {
        TabbedWindow &window = Gui().storeScreens;
        if (!window.bOpen || window.windows.empty()) return nullptr;
        return dynamic_cast<Store *>(window.windows[0]);
    }

    // Tutorial steps that each look different: the welcome, the power bar
    // with its arrow, the damaged engines, the extra crew with the arrow to
    // the crew list, the fire.  The tutorial is moved on, as meeting each
    // goal would, until it stands at the step, which is then shown under
    // its own name.
    void TutorialStates()
    {
        Add("tutorial-running", 400, [this] { return TutorialManager::Tutorial.bRunning && ++waited >= 60; });
        // The run's opening dialog would hide the tutorial's box.
        Add("tutorial-dialog-answered", 600, [this] { return AnswerDialog(); });
        for (const char *state : {"IPAD_TOOLTIPS", "POWER_SYSTEM_1", "DAMAGE_SYSTEM_1", "DAMAGE_SYSTEM_2", "FIRE_PC_1"}) {
            std::string name = state;
            for (char &c : name) c = c == '_' ? '-' : char(std::tolower(static_cast<unsigned char>(c)));
            Add("tutorial-to-" + name, 40, [state] {
                TutorialManager &tutorial = TutorialManager::Tutorial;
                if (!tutorial.bRunning) return false;
                if (tutorial.stateName == state) return true;
                tutorial.AdvanceState();
                return false;
            });
            Add("tutorial-settle-" + name, 120, [this] { return ++waited >= 60; });
            Shoot("tutorial-" + name);
        }
    }

    void Script()
    {
        Add("chooser", 3000, [this] { return App()->langChooser.bOpen; });
        Shoot("language-chooser");
        Add("language", 60, [this] {
            if (!App()->langChooser.bOpen) return true;
            Press(Centre(App()->langChooser.buttons.at(chooserRow)->GetHitBox()));
            return false;
        });
        Add("title", 300, [this] {
            if (!App()->menu.bOpen) return false;
            if (!App()->menu.changelog.bOpen) return true;
            if (waited++ % 10 == 0) Key(KEY_1);
            return false;
        });
        Hover("title", [] { return Point(300, 200); });

        Add("title-options", 60, [this] {
            if (TitleOptions().bOpen) return true;
            Press(Centre(App()->menu.optionsButton.GetHitBox()));
            return false;
        });
        Shoot("title-options");
        ControlsPages(&Walker::TitleOptions, "title");
        Add("title-options-closed", 120, [this] { return EscapeUntil([this] { return !TitleOptions().bOpen; }); });

        Add("statistics", 60, [this] {
            if (App()->menu.bScoreScreen) return true;
            Press(Centre(App()->menu.statButton.GetHitBox()));
            return false;
        });
        Shoot("statistics");
        // The other tab of each side: ship bests on the left, achievements
        // on the right.
        Add("statistics-other-pages", 120, [this] {
            ScoreKeeper &keeper = ScoreKeeper::Keeper;
            if (keeper.activatedLeft && keeper.activatedRight) return true;
            Button &tab = !keeper.activatedLeft ? static_cast<Button &>(keeper.leftButtons[0])
                                                : static_cast<Button &>(keeper.rightButtons[0]);
            if (Press(Centre(tab.GetHitBox()))) hand.Reset();
            return false;
        });
        Rest("statistics-ship-best-achievements");
        Add("statistics-closed", 120, [this] { return EscapeUntil([this] { return !App()->menu.bScoreScreen; }); });
        Add("credits", 60, [this] {
            if (App()->menu.bCreditScreen) return true;
            Press(Centre(App()->menu.creditsButton.GetHitBox()));
            return false;
        });
        Add("credits-roll", 200, [this] { return ++waited >= 120; });
        Shoot("credits");
        // The rest of the roll, a screen at a time to its end: moved on as
        // the roll would have moved it.
        // Each stops with both screen edges between rows (a row the edge
        // cuts would be off the screen in part); the last stands on the
        // closing rows.
        // The roll also draws the rows up to 50 pixels above the screen, so
        // none may start there.
        const float rolled[] = {-700.0f, -1450.0f, -2160.0f, -2840.0f, -3550.0f, -4200.0f};
        for (int part = 1; part <= 6; ++part) {
            Add("credits-roll-" + std::to_string(part), 2, [this, to = rolled[part - 1]] {
                CreditScreen &roll = App()->menu.credits;
                roll.scroll = std::min(roll.scroll, to);
                roll.pausing = -1.0f;
                return true;
            });
            Shoot("credits-" + std::to_string(part));
        }
        Add("credits-closed", 120, [this] { return EscapeUntil([this] { return !App()->menu.bCreditScreen; }); });

        Add("hangar", 120, [this] {
            if (App()->menu.shipBuilder.bOpen) return true;
            Press(Centre(App()->menu.startButton.GetHitBox()));
            return false;
        });
        Rest("hangar");
        Hover("hangar-system-tooltip", [this]() -> std::optional<Point> {
            const auto &boxes = App()->menu.shipBuilder.sysBoxes;
            if (boxes.empty()) return std::nullopt;
            return Point(boxes[0]->location.x + 18, boxes[0]->location.y - 20);
        });
        HangarAchievements();
        Add("ship-list", 60, [this] {
            if (App()->menu.shipBuilder.shipSelect.bOpen) return true;
            Press(Centre(App()->menu.shipBuilder.listButton.GetHitBox()));
            return false;
        });
        Shoot("ship-list");
        Add("ship-list-closed", 120,
            [this] { return EscapeUntil([this] { return !App()->menu.shipBuilder.shipSelect.bOpen; }); });

        Add("run", 900, [this] {
            if (InRun()) return true;
            if (hand.Stage() == 2) {
                srandom32(1);
                crt::srand(1);
            }
            if (App()->menu.shipBuilder.bOpen) Press(Centre(App()->menu.shipBuilder.startButton.GetHitBox()));
            return false;
        });
        Add("first-dialog", 900, [this] { return Gui().choiceBox.bOpen && !Jumping(); });
        Shoot("run-start-dialog");
        Add("first-dialog-answered", 600, [this] { return AnswerDialog(); });
        Hover("fight-screen", [] { return Point(640, 360); });
        Add("hover-power-tooltip", 3, [this] {
            // Box places are taken from the control's own corner; the pointer
            // rests on the first box's icon until its tooltip shows.
            const SystemControl &control = Gui().sysControl;
            const auto &boxes = control.sysBoxes;
            if (boxes.empty()) return false;
            Move(control.position + Point(boxes[0]->location.x + 28, boxes[0]->location.y + 17));
            return true;
        });
        Add("power-tooltip-rest", 90, [this] { return ++waited >= 60; });
        Shoot("power-tooltip");

        Add("upgrades", 60, [this] {
            if (Gui().shipScreens.bOpen) return true;
            if (waited++ % 20 == 0) Key(KEY_U);
            return false;
        });
        Shoot("upgrades");
        for (unsigned tab = 1; tab <= 2; ++tab) {
            const std::string name = tab == 1 ? "crew" : "equipment";
            Add(name, 60, [this, tab] {
                TabbedWindow &window = Gui().shipScreens;
                if (window.currentTab == tab) return true;
                if (tab < window.buttons.size()) Press(Centre(window.buttons[tab]->GetHitBox()));
                return false;
            });
            Shoot(name);
        }
        Add("ship-window-closed", 120, [this] { return EscapeUntil([this] { return !Gui().shipScreens.bOpen; }); });

        Add("star-map", 1200, [this] {
            if (World().starMap.bOpen) return true;
            if (Gui().choiceBox.bOpen) return AnswerDialog() && false;
            if (waited++ % 20 == 0) Key(KEY_J);
            return false;
        });
        Shoot("star-map");
        Add("star-map-closed", 120, [this] { return EscapeUntil([this] { return !World().starMap.bOpen; }); });

        Add("pause-menu", 120, [this] {
            if (Gui().menuBox.bOpen) return true;
            if (waited++ % 20 == 0) Key(KEY_ESCAPE);
            return false;
        });
        Shoot("pause-menu");
        Add("pause-options", 60, [this] {
            if (RunOptions().bOpen) return true;
            const MenuScreen &menu = Gui().menuBox;
            for (size_t i = 0; i < menu.commands.size() && i < menu.buttons.size(); ++i) {
                if (menu.commands[i] == OPTIONS) Press(Centre(menu.buttons[i]->GetHitBox()));
            }
            return false;
        });
        Shoot("pause-options");
        ControlsPages(&Walker::RunOptions, "run");
        Add("run-options-closed", 120, [this] { return EscapeUntil([this] { return !RunOptions().bOpen; }); });

        BeaconScreens();

        // The run is lost: the fleet holds the base.
        Add("game-over", 600, [this] {
            if (Gui().gameOverScreen.bOpen) return true;
            World().starMap.bossLoc = -1;
            World().starMap.arrivedAtBase = 4;
            return false;
        });
        Add("game-over-settle", 200, [this] { return ++waited >= 90; });
        Shoot("game-over");
        Add("game-over-statistics", 60, [this] {
            GameOver &window = Gui().gameOverScreen;
            if (window.bShowStats) return true;
            for (size_t i = 0; i < window.commands.size() && i < window.buttons.size(); ++i) {
                if (window.commands[i] == STATS) Press(Centre(window.buttons[i]->GetHitBox()));
            }
            return false;
        });
        Shoot("game-over-statistics");
        Add("game-over-statistics-closed", 120,
            [this] { return EscapeUntil([this] { return !Gui().gameOverScreen.bShowStats; }); });
        Add("main-menu", 300, [this] {
            if (App()->menu.bOpen) return true;
            GameOver &window = Gui().gameOverScreen;
            for (size_t i = 0; i < window.commands.size() && i < window.buttons.size(); ++i) {
                if (window.commands[i] == MAIN_MENU) Press(Centre(window.buttons[i]->GetHitBox()));
            }
            return false;
        });

        Add("tutorial", 900, [this] {
            if (InRun()) return true;
            if (App()->menu.bOpen && !App()->menu.shipBuilder.bOpen) Press(Centre(App()->menu.helpButton.GetHitBox()));
            return false;
        });
        TutorialStates();
        for (int n = 1; n <= 3; ++n) {
            Add("tutorial-wait-" + std::to_string(n), 400, [this] { return ++waited >= 240; });
            Shoot("tutorial-" + std::to_string(n));
        }
        LaterScreens();
    }

    // The pause menu stands 150 pixels further right while the tutorial
    // runs, and takes the mouse there.
    static Point MenuPoint(const Globals::Rect &box)
    {
        return Centre(box) + Point(TutorialManager::Tutorial.Running() ? 150 : 0, 0);
    }

    // What a player meets later: the "End this run?" box, the ship list's
    // tooltips, a run with ten systems on the power bar, and that run lost
    // with its game over window and statistics.
    void LaterScreens()
    {
        Add("end-run-pause", 120, [this] {
            if (Gui().menuBox.bOpen) return true;
            if (waited++ % 20 == 0) Key(KEY_ESCAPE);
            return false;
        });
        Add("end-run-confirm", 60, [this] {
            MenuScreen &menu = Gui().menuBox;
            if (menu.confirmDialog.bOpen) return true;
            for (size_t i = 0; i < menu.commands.size() && i < menu.buttons.size(); ++i) {
                if (menu.commands[i] == HANGAR) Press(MenuPoint(menu.buttons[i]->GetHitBox()));
            }
            return false;
        });
        Shoot("end-run-confirm");
        Add("end-run-hangar", 300, [this] {
            if (App()->menu.bOpen && App()->menu.shipBuilder.bOpen) return true;
            ConfirmWindow &confirm = Gui().menuBox.confirmDialog;
            if (confirm.bOpen) Press(MenuPoint(confirm.yesButton.GetHitBox()));
            return false;
        });

        Add("ship-list-again", 60, [this] {
            if (App()->menu.shipBuilder.shipSelect.bOpen) return true;
            Press(Centre(App()->menu.shipBuilder.listButton.GetHitBox()));
            return false;
        });
        // Every ship of the first layout, then the first unlock arrow.
        for (int slot = 0; slot < 10; ++slot) {
            Hover("ship-list-tooltip-" + std::to_string(slot + 1), [this, slot]() -> std::optional<Point> {
                const auto &buttons = App()->menu.shipBuilder.shipSelect.shipButtons;
                if (size_t(slot) >= buttons.size()) return std::nullopt;
                const Globals::Rect box = buttons[size_t(slot)]->GetHitBox();
                return Point(box.x + box.w / 2, box.y + 20);
            });
        }
        Hover("ship-list-arrow-tooltip", [this]() -> std::optional<Point> {
            for (const UnlockArrow &arrow : App()->menu.shipBuilder.shipSelect.arrows) {
                if (arrow.status != UnlockArrow::STATUS_HIDDEN) return Centre(arrow.shape);
            }
            return std::nullopt;
        });
        Add("ship-list-again-closed", 120,
            [this] { return EscapeUntil([this] { return !App()->menu.shipBuilder.shipSelect.bOpen; }); });

        Add("ten-systems-run", 900, [this] {
            if (InRun()) return true;
            if (hand.Stage() == 2) {
                srandom32(2);
                crt::srand(2);
            }
            if (App()->menu.shipBuilder.bOpen) Press(Centre(App()->menu.shipBuilder.startButton.GetHitBox()));
            return false;
        });
        Add("ten-systems-dialog", 900, [this] { return Gui().choiceBox.bOpen && !Jumping(); });
        Add("ten-systems-dialog-answered", 600, [this] { return AnswerDialog(); });
        // Bought as a store would sell them: every system the ship's
        // blueprint has a room for (a ship takes no other), eleven in all,
        // the teleporter and cloak boxes with their buttons among the eight
        // on the power bar.
        Add("ten-systems-added", 1, [this] {
            for (const char *name : {"teleporter", "cloaking", "drones"}) {
                Gui().RunCommand(std::string("SYS ") + name);
            }
            Gui().RunCommand("RICH");
            return true;
        });
        Hover("ten-systems", [] { return Point(640, 360); });
        // The pointer on a box's icon, as for the first run's power tooltip.
        HoverTooltip("ten-systems-power-tooltip", [this]() -> std::optional<Point> {
            const SystemControl &control = Gui().sysControl;
            const auto &boxes = control.sysBoxes;
            if (boxes.empty()) return std::nullopt;
            const size_t last = boxes.size() > 4 ? boxes.size() - 5 : 0;
            return control.position + Point(boxes[last]->location.x + 28, boxes[last]->location.y + 17);
        });
        TenSystemsScreens();

        // Lost with the ship destroyed (the first run was lost to the fleet).
        Add("ten-systems-game-over", 900, [this] {
            if (Gui().gameOverScreen.bOpen) return true;
            if (waited++ == 0) Gui().RunCommand("HULL -1000");
            return false;
        });
        Add("ten-systems-game-over-settle", 200, [this] { return ++waited >= 90; });
        Shoot("ten-systems-game-over");
        Add("ten-systems-statistics", 60, [this] {
            GameOver &window = Gui().gameOverScreen;
            if (window.bShowStats) return true;
            for (size_t i = 0; i < window.commands.size() && i < window.buttons.size(); ++i) {
                if (window.commands[i] == STATS) Press(Centre(window.buttons[i]->GetHitBox()));
            }
            return false;
        });
        Shoot("ten-systems-statistics");
        Add("ten-systems-statistics-closed", 120,
            [this] { return EscapeUntil([this] { return !Gui().gameOverScreen.bShowStats; }); });
        EndingScreens();
    }

    // The ten-systems run goes on: the upgrades window with a system
    // hovered, an augment's tooltip, the warnings, a new ship unlocked, the
    // box of a failed save and the sector choice at an exit beacon.
    void TenSystemsScreens()
    {
        Add("ten-systems-upgrades", 60, [this] {
            if (Gui().shipScreens.bOpen && Gui().shipScreens.currentTab == 0) return true;
            if (waited++ % 20 == 0) Key(KEY_U);
            return false;
        });
        HoverTooltip("upgrades-system-hovered", [this]() -> std::optional<Point> {
            for (UpgradeBox *box : Gui().upgradeScreen.vUpgradeBoxes) {
                if (box->system && box->currentButton) return Centre(box->currentButton->GetHitBox()) + Gui().shipScreens.move;
            }
            return std::nullopt;
        });
        Add("augment-added", 1, [this] {
            Gui().RunCommand("AUG SCRAP_COLLECTOR");
            return true;
        });
        Add("augment-equipment", 60, [this] {
            TabbedWindow &window = Gui().shipScreens;
            if (window.currentTab == 2) return true;
            if (window.buttons.size() > 2) Press(Centre(window.buttons[2]->GetHitBox()));
            return false;
        });
        HoverTooltip("augment-tooltip", [this]() -> std::optional<Point> {
            for (EquipmentBox *box : Gui().equipScreen.vEquipmentBoxes) {
                // Its lower left corner, below the name: the pointer drawn
                // over the name would cover it.
                if (dynamic_cast<AugmentEquipBox *>(box) && !box->IsEmpty()) {
                    const Globals::Rect hit = box->GetHitBox();
                    return Point(hit.x + 3, hit.y + hit.h - 4) + Gui().shipScreens.move;
                }
            }
            return std::nullopt;
        });
        Add("augment-closed", 120, [this] { return EscapeUntil([this] { return !Gui().shipScreens.bOpen; }); });

        // The hull under a quarter, the shields broken, the weapons broken
        // and a weapon asked for.
        Add("warnings-damage", 1, [this] {
            ShipManager *ship = World().playerShip->shipManager;
            const std::pair<int, int> hull = ship->ship.hullIntegrity;
            Gui().RunCommand("HULL -" + std::to_string(std::max(0, hull.first - hull.second / 5)));
            for (int system : {SYSTEM_SHIELDS, SYSTEM_WEAPONS}) {
                if (ShipSystem *broken = ship->GetSystem(system)) broken->AddDamage(8);
            }
            return true;
        });
        Add("warnings-weapon", 30, [this] {
            if (waited++ == 5) Key(KEY_1);
            return waited >= 20;
        });
        Rest("warnings");
        Add("warnings-repaired", 1, [this] {
            ShipManager *ship = World().playerShip->shipManager;
            for (int system : {SYSTEM_SHIELDS, SYSTEM_WEAPONS}) {
                if (ShipSystem *broken = ship->GetSystem(system)) broken->AddDamage(-8);
            }
            Gui().RunCommand("HULL 100");
            return true;
        });

        Add("ship-unlocked", 1, [this] {
            Gui().RunCommand("SHIP PLAYER_SHIP_MANTIS");
            return true;
        });
        Add("ship-unlocked-notice", 120, [this] { return ++waited >= 60; });
        Rest("new-ship-unlocked");

        Add("save-error", 30, [this] {
            Gui().ShowWriteError();
            return Gui().writeErrorDialog.bOpen;
        });
        Rest("save-error");
        Add("save-error-closed", 120, [this] {
            ChoiceBox &box = Gui().writeErrorDialog;
            if (!box.bOpen) return true;
            if (!box.choiceBoxes.empty()) Press(Centre(box.choiceBoxes[0]));
            return false;
        });

        Add("exit-beacon", 1, [this] {
            Gui().RunCommand("EXIT");
            return true;
        });
        Add("exit-star-map", 600, [this] {
            if (World().starMap.bOpen) return true;
            if (waited++ % 20 == 0) Key(KEY_J);
            return false;
        });
        Add("sector-choice", 60, [this] {
            StarMap &map = World().starMap;
            if (map.bChoosingNewSector) return true;
            Press(map.position + Centre(map.endButton.GetHitBox()));
            return false;
        });
        Rest("sector-choice");
        HoverTooltip("sector-choice-hovered", [this]() -> std::optional<Point> {
            StarMap &map = World().starMap;
            if (map.sectorHitBoxes.empty()) return std::nullopt;
            return map.sectorMapOffset + Centre(map.sectorHitBoxes[0]);
        });
        Add("sector-choice-closed", 120, [this] {
            StarMap &map = World().starMap;
            if (!map.bOpen) return true;
            if (map.bChoosingNewSector) {
                Press(Centre(map.closeSectorButton.GetHitBox()));
            } else if (waited++ % 20 == 0) {
                Key(KEY_ESCAPE);
            }
            return false;
        });
    }

    // How else a run ends: the flagship destroyed (its victory with the
    // credits over it), the crew dead.
    void EndingScreens()
    {
        GameOverToHangar("victory-hangar");
        StartRun("victory-run", 3);
        Add("victory-boss", 1, [this] {
            BossShip *boss = World().bossShip;
            if (!boss) {
                Note("failed", "no flagship");
                return true;
            }
            // The flagship's last stage at its beacon, as the final jump
            // brings it.
            boss->nextStage = 3;
            World().ClearLocation();
            bossBeacon = std::make_unique<Location>();
            bossBeacon->boss = true;
            World().CreateLocation(bossBeacon.get());
            World().starMap.bossLevel = true;
            return true;
        });
        Add("victory-boss-dialog", 600, [this] { return AnswerDialog() && ++waited >= 30; });
        Add("victory-boss-destroyed", 1200, [this] {
            if (Gui().gameOverScreen.bOpen) return true;
            if (waited++ % 60 == 0) Gui().RunCommand("DELETE");
            if (Gui().choiceBox.bOpen) AnswerDialog();
            return false;
        });
        // The pointer off the texts: drawn over one it would cover it.
        Add("victory-credits-roll", 300, [this] {
            Move(Point(1270, 710));
            return ++waited >= 120;
        });
        Shoot("victory-credits");
        Add("victory-credits-later", 2, [this] {
            CreditScreen &roll = Gui().gameOverScreen.credits;
            roll.scroll = std::min(roll.scroll, -1450.0f);
            roll.pausing = -1.0f;
            return true;
        });
        Shoot("victory-credits-2");
        Add("victory-credits-skipped", 300, [this] {
            if (!Gui().gameOverScreen.bShowingCredits) return true;
            if (waited++ % 20 == 0) Key(KEY_ESCAPE);
            return false;
        });
        GameOverShot("victory");

        GameOverToHangar("dead-crew-hangar");
        StartRun("dead-crew-run", 5);
        Add("dead-crew", 1, [this] {
            for (CrewMember *crew : World().playerShip->shipManager->GetCrewList()) crew->Kill(true);
            return true;
        });
        GameOverShot("game-over-crew-dead");
    }

    int chooserRow = 0;
    std::unique_ptr<Location> bossBeacon;
    std::vector<Step> steps;
    size_t next = 0;
    int stepFrames = 0;
    Hand hand;
    int waited = 0;
};

struct Installed {
    Installed()
    {
        static Walker theWalker;
        if (std::getenv("ZARVEL_TEXT_FIT") && !text_fit::Start(Env("ZARVEL_WALK_OUT", ".") + "/fit.txt")) {
            Note("failed", "make " + Env("ZARVEL_WALK_OUT", ".") + "/fit.txt");
        }
        program_driver::Install([] { theWalker.Update(); });
    }
} install;

}  // namespace
