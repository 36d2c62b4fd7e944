// The player of the playthrough test, linked into the game's own program
// (src/main.cpp and the engine's process entry) beneath the input front end
// (program_driver.h: input layer and frame clock).  At each frame it looks
// at the game (`p_theApp`) and sends keys, pointer moves and clicks as a
// window would.  It seeds the random sources just before the hangar's start,
// so that one seed plays one run.  Beyond that it only reads the game's
// state: it calls no game operation and sets no flag.
//
// ZARVEL_PLAYTHROUGH names the script: "new" (first start: language,
// welcome, hangar, a run up to a fight, save and quit) or "continue" (the
// saved run continued, then main menu and quit) or "quit-loading" (a quit
// asked for late in the package loading, once most loads are under way).
// ZARVEL_PLAYTHROUGH_SEED is
// the seed, ZARVEL_PLAYTHROUGH_LANGUAGE (a code of the chooser's list; English
// when unset) the first start's answer to the language chooser.  What it sees
// goes to playthrough.txt in the working folder, one "key value" line each;
// screen grabs go to grab_<name>.ppm.  A step that does not come about within
// its frames ends the program through a quit request, with a "failed" line.
#include "CApp.h"
#include "CompleteShip.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/World/LocationEvent.h"
#include "Gameplay/World/StarMap.h"
#include "Gameplay/World/WorldManager.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/WeaponSystem.h"
#include "UserInterface/ArmamentBox.h"
#include "UserInterface/CommandGui.h"
#include "UserInterface/MenuCommands.h"
#include "Utilities/FileHelper.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Random.h"

#include <quarn/input.h>
#include <quarn/random.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "autopilot.h"
#include "program_driver.h"
#include "rasterise.h"

namespace {

using namespace program_driver;

/*---------------------------------- Notes -----------------------------------*/

std::ofstream &Notes()
{
    static std::ofstream notes("playthrough.txt");
    return notes;
}

void Note(const std::string &key, const std::string &value = "")
{
    Notes() << key << (value.empty() ? "" : " ") << value << "\n";
    Notes().flush();
}

// The last drawn frame as a binary PPM, top row first.
void Grab(const std::string &name)
{
    std::vector<uint8_t> rgba;
    if (!ReadFrame(&rgba)) {
        Note("grab-failed", name);
        return;
    }
    std::ofstream out("grab_" + name + ".ppm", std::ios::binary);
    out << "P6\n" << W << " " << H << "\n255\n";
    for (size_t i = 0; i < rgba.size(); i += 4) out.write(reinterpret_cast<const char *>(&rgba[i]), 3);
    Note("grab", name);
}

/*---------------------------------- Script ----------------------------------*/

class Player {
public:
    Player(const std::string &script, unsigned seed) : seed(seed)
    {
        if (script == "new") NewGame();
        else if (script == "continue") Continue();
        else if (script == "quit-loading") quitWhileLoading = true;
        else Note("failed", "no script " + script);
    }

    void Update()
    {
        if (quitWhileLoading && !p_theApp && !quitAsked) {
            // Loading starts every load first, then waits for each in turn:
            // nine tenths into the starting, most reads are in flight.
            const std::pair<int, int> &progress = ResourceControl::GlobalResources.preLoadProgress;
            if (progress.second > 0 && progress.first * 10 >= progress.second * 9) {
                Note("quit-at", std::to_string(progress.first) + " " + std::to_string(progress.second));
                quitAsked = true;
                RequestQuit();
            }
        }
        // Loading pumps input too; the script starts with the main loop.
        if (!p_theApp || next >= steps.size()) return;
        Step &step = steps[next];
        if (step.run()) {
            Note("step", step.name);
            ++next;
            stepFrames = 0;
            hand.Reset();
            waited = 0;
        } else if (++stepFrames > step.limit) {
            Note("failed", step.name);
            RequestQuit();
            next = steps.size();
        }
        // Only the frames grabbed, and those just before them, need their
        // pixels: the others still issue every call, but are not rasterised
        // (most of a playthrough's time otherwise).
        rasterise::Frames(next >= steps.size() || Grabbing(steps[next].name));
    }

private:
    static bool Grabbing(const std::string &name)
    {
        return name.rfind("wait-", 0) == 0 || name.rfind("grab-", 0) == 0;
    }

    CApp *App() { return p_theApp; }
    CommandGui &Gui() { return *App()->gui; }
    WorldManager &World() { return *App()->world; }
    StarMap &Map() { return World().starMap; }
    ShipManager &Ship() { return *World().playerShip->shipManager; }
    bool InRun() { return App() && !App()->menu.bOpen && !App()->langChooser.bOpen && World().bStartedGame; }

    ShipManager *Enemy()
    {
        for (CompleteShip *ship : World().ships) {
            if (ship && ship->shipManager && !ship->shipManager->bDestroyed) return ship->shipManager;
        }
        return nullptr;
    }
    ShipManager *Hostile()
    {
        ShipManager *enemy = Enemy();
        return enemy && enemy->GetHostile() ? enemy : nullptr;
    }
    int BeaconIndex() { return autopilot::IndexOf(Map().locations, Map().currentLoc); }

    bool Press(Point at) { return hand.Press(at); }

    void Add(const std::string &name, int limit, std::function<bool()> run)
    {
        steps.push_back(Step{name, limit, std::move(run)});
    }
    // The frame now shown (drawn last frame) is grabbed.
    void AddGrab(const std::string &name)
    {
        Add("wait-" + name, 4, [this] { return ++waited >= 2 ? (waited = 0, true) : false; });
        Add("grab-" + name, 1, [name] {
            Grab(name);
            return true;
        });
    }
    // Answers the open dialog with its first choice that can be taken.
    bool AnswerDialog()
    {
        const ChoiceBox &box = Gui().choiceBox;
        for (size_t i = 0; i < box.choices.size() && i < 9; ++i) {
            if (box.choices[i].type != ChoiceText::CHOICE_INVALID) {
                Key(KEY_1 + int(i));
                return true;
            }
        }
        return false;
    }
    bool DialogOpen() { return Gui().choiceBox.bOpen && !Ship().GetIsJumping(); }

    void NewGame()
    {
        Add("chooser", 600, [this] {
            if (!App() || !App()->langChooser.bOpen) return false;
            Note("chooser-alone", App()->menu.bOpen ? "no" : "yes");
            return true;
        });
        AddGrab("chooser");
        Add("language", 30, [this] { return Press(Centre(App()->langChooser.buttons.at(chooserRow)->GetHitBox())); });
        Add("title", 120, [this] {
            if (App()->langChooser.bOpen || !App()->menu.bOpen) return false;
            Note("welcome", App()->menu.changelog.bOpen ? "yes" : "no");
            return true;
        });
        Add("welcome-answered", 120, [this] {
            if (!App()->menu.changelog.bOpen) return true;
            if (++waited % 10 == 1) Key(KEY_1);
            return false;
        });
        AddGrab("title");
        Add("new-game", 30, [this] { return Press(Centre(App()->menu.startButton.GetHitBox())); });
        Add("hangar", 120, [this] { return App()->menu.shipBuilder.bOpen; });
        AddGrab("hangar");
        Add("start", 30, [this] {
            if (hand.Stage() == 2) {
                // The run's map and events come from these.
                srandom32(seed);
                crt::srand(seed);
                Note("seeded", std::to_string(seed));
            }
            return Press(Centre(App()->menu.shipBuilder.startButton.GetHitBox()));
        });
        Add("run", 600, [this] { return InRun(); });
        Add("start-event", 600, [this] { return DialogOpen(); });
        Add("start-event-answered", 600, [this] { return AnswerDialogs(); });
        for (int jump = 1; jump <= 3; ++jump) AddJump(jump);
        Add("hostile", 1, [this] {
            ShipManager *enemy = Hostile();
            if (!enemy) return false;
            enemyHull = enemy->ship.hullIntegrity.first;
            Note("enemy-hull", std::to_string(enemyHull));
            Note("beacon", std::to_string(BeaconIndex()));
            return true;
        });
        Add("hull-drops", 6000, [this] { return Fight(); });
        Add("pause-menu", 120, [this] {
            if (Gui().menuBox.bOpen) return true;
            if (++waited % 20 == 1) Key(KEY_ESCAPE);
            return false;
        });
        AddGrab("pause");
        Add("saved-state", 1, [this] {
            Note("saved-beacon", std::to_string(BeaconIndex()));
            const Point at = Gui().menuBox.position;
            Note("pause-position", std::to_string(at.x) + " " + std::to_string(at.y));
            ShipManager *enemy = Enemy();
            Note("saved-enemy-hull", enemy ? std::to_string(enemy->ship.hullIntegrity.first) : "none");
            return true;
        });
        Add("save-and-quit", 30, [this] { return PressMenuCommand(SAVE_QUIT); });
    }

    void Continue()
    {
        Add("title", 600, [this] {
            if (!App()) return false;
            Note("chooser", App()->langChooser.bOpen ? "yes" : "no");
            Note("welcome", App()->menu.changelog.bOpen ? "yes" : "no");
            return App()->menu.bOpen;
        });
        // The pointer away from the buttons: the continue button shows its
        // plain look, not its hovered one.
        Add("pointer-aside", 1, [] {
            Move(Point(300, 200));
            return true;
        });
        AddGrab("continue");
        Add("continue", 30, [this] { return Press(Centre(App()->menu.continueButton.GetHitBox())); });
        Add("loaded", 600, [this] {
            if (!InRun()) return false;
            Note("save-file", FileHelper::fileExists(FileHelper::getSaveFile()) ? "present" : "gone");
            Note("loaded-beacon", std::to_string(BeaconIndex()));
            ShipManager *enemy = Enemy();
            Note("loaded-enemy-hull", enemy ? std::to_string(enemy->ship.hullIntegrity.first) : "none");
            return true;
        });
        // The fight goes on: the enemy's weapons charge (or fire).
        Add("fight-goes-on", 600, [this] {
            ShipManager *enemy = Hostile();
            if (!enemy) return false;
            float charge = 0.0f;
            for (ProjectileFactory *weapon : enemy->GetWeaponList()) {
                if (weapon) charge += weapon->cooldown.first;
            }
            if (waited++ == 0) loadedCharge = charge;
            return charge != loadedCharge;
        });
        Add("pause-menu", 120, [this] {
            if (Gui().menuBox.bOpen) return true;
            if (++waited % 20 == 1) Key(KEY_ESCAPE);
            return false;
        });
        Add("main-menu", 30, [this] { return PressMenuCommand(MAIN_MENU); });
        Add("title-again", 120, [this] { return App()->menu.bOpen && !App()->menu.shipBuilder.bOpen; });
        Add("quit", 30, [this] { return Press(Centre(App()->menu.quitButton.GetHitBox())); });
    }

    // Every dialog answered; true once none is open.
    bool AnswerDialogs()
    {
        if (!Gui().choiceBox.bOpen) return true;
        if (Ship().GetIsJumping()) return false;
        if (++waited % 10 == 1) AnswerDialog();
        return false;
    }

    void AddJump(int jump)
    {
        const std::string n = std::to_string(jump);
        auto noHostile = [this](const std::function<bool()> &act) { return [this, act] { return Hostile() || act(); }; };
        Add("drive-ready-" + n, 3000, noHostile([this] {
                if (Gui().choiceBox.bOpen) {
                    AnswerDialogs();
                    return false;
                }
                return Gui().zarvelButton.CurrentLook() == ZarvelButton::Look::Ready;
            }));
        Add("map-" + n, 60, noHostile([this] {
                if (Map().bOpen) return true;
                if (++waited % 20 == 1) Key(KEY_J);
                return false;
            }));
        Add("jump-" + n, 30, noHostile([this] {
                Location *from = Map().currentLoc;
                if (!target) {
                    // A neighbour whose beacon is known to hold a hostile
                    // ship, else an unvisited one, else the first.
                    auto rank = [](const Location *loc) {
                        const bool enemy = loc->event && loc->event->ship.present && loc->event->ship.hostile;
                        return enemy ? 2 : loc->visited ? 0 : 1;
                    };
                    for (Location *loc : from->connectedLocations) {
                        if (!target || rank(loc) > rank(target)) target = loc;
                    }
                }
                const Point at(int(Map().position.x + Map().translation.x + target->loc.x),
                               int(Map().position.y + Map().translation.y + target->loc.y));
                return Press(at);
            }));
        Add("arrival-" + n, 1200, noHostile([this] {
                if (Map().currentLoc != target || Ship().GetIsJumping()) return false;
                Note("arrived", std::to_string(BeaconIndex()));
                target = nullptr;
                return true;
            }));
        Add("event-" + n, 600, noHostile([this] {
                if (Gui().choiceBox.bOpen) return AnswerDialogs();
                // Some beacons hold no dialog: a few frames tell.
                return ++waited > 30;
            }));
    }

    // Weapon 1 powered, armed and aimed at the enemy's weapons room until
    // its hull falls.
    bool Fight()
    {
        ShipManager *enemy = Hostile();
        if (!enemy) {
            Note("failed", "the enemy left or fell");
            return false;
        }
        if (enemy->ship.hullIntegrity.first < enemyHull) {
            Note("enemy-hull-dropped", std::to_string(enemy->ship.hullIntegrity.first));
            return true;
        }
        if (Gui().choiceBox.bOpen) {
            AnswerDialogs();
            return false;
        }
        ProjectileFactory *weapon = Ship().weaponSystem->weapons.at(0);
        const WeaponControl &bar = Gui().combatControl.weapControl;
        const Point box = bar.location + bar.boxes.at(0)->location + Point(47, 19);
        if (aiming) {
            const int room = std::max(0, enemy->GetSystemRoom(SYSTEM_WEAPONS));
            const Pointf c = enemy->GetRoomCenter(room);
            const CombatControl &combat = Gui().combatControl;
            if (Press(Point(combat.position.x + combat.targetPosition.x + int(c.x),
                            combat.position.y + combat.targetPosition.y + int(c.y)))) {
                aiming = false;
            }
            return false;
        }
        if (hand.Stage() > 0 || !weapon->powered || (weapon->ReadyToFire() && weapon->targets.empty())) {
            // The first click powers the weapon, the next arms it.
            const bool arming = weapon->powered;
            if (Press(box) && arming) aiming = true;
        }
        return false;
    }

    bool PressMenuCommand(int command)
    {
        const MenuScreen &menu = Gui().menuBox;
        for (size_t i = 0; i < menu.commands.size() && i < menu.buttons.size(); ++i) {
            if (menu.commands[i] == command) return Press(Centre(menu.buttons[i]->GetHitBox()));
        }
        Note("failed", "no pause-menu button " + std::to_string(command));
        return false;
    }

    unsigned seed;
    std::vector<Step> steps;
    bool quitWhileLoading = false;
    bool quitAsked = false;
    size_t next = 0;
    int stepFrames = 0;
    Hand hand;
    int waited = 0;
    int chooserRow = ChooserRow(std::getenv("ZARVEL_PLAYTHROUGH_LANGUAGE"));
    int enemyHull = 0;
    bool aiming = false;
    float loadedCharge = 0.0f;
    Location *target = nullptr;
};

struct Installed {
    Installed()
    {
        const char *script = std::getenv("ZARVEL_PLAYTHROUGH");
        const char *seed = std::getenv("ZARVEL_PLAYTHROUGH_SEED");
        static Player thePlayer(script ? script : "", seed ? unsigned(std::strtoul(seed, nullptr, 10)) : 1u);
        program_driver::Install([] { thePlayer.Update(); });
    }
} install;

}  // namespace
