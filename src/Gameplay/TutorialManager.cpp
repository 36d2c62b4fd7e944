/*
 * Plays a scripted chain of states over a live game. LoadTutorial fills the order and the states,
 * and Start picks the first. After that OnLoop asks CheckState whether the goal is met, and
 * AdvanceState moves on and runs the one-off effects in EnterState. A state that needs the
 * continue button is moved on by MouseClick instead. Reaching the end only raises bQuitTutorial,
 * which QuitTutorial reports until Stop. The ship and window pointers are borrowed through OnInit
 * and LinkMap and given up through Unlink.
 */
#include "Gameplay/TutorialManager.h"

#include "Gameplay/Damage.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/World/EventGenerator.h"
#include "Gameplay/World/StarMap.h"
#include "Ship/Door.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "UserInterface/CombatControl.h"
#include "UserInterface/CommandGui.h"
#include "UserInterface/CrewControl.h"
#include "UserInterface/TabbedWindow.h"
#include "UserInterface/Upgrades.h"
#include "UserInterface/WindowFrame.h"
#include "Utilities/CSurface.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/XmlDocument.h"
#include "Utilities/freetype.h"

#include <cstdlib>
#include <cstring>

namespace {

const char *const DOCUMENT = "data/tutorial.xml";
// Leaving this state ends the tutorial even if the order lists more names after it.
const char *const LAST_STATE = "DONE_1";

constexpr int TEXT_FONT = 12;
constexpr int TEXT_WIDTH = 308;
constexpr int MIN_BOX_HEIGHT = 212;
constexpr float ARROW_W = 164.0f;
constexpr float ARROW_H = 38.0f;

// Compared with the blueprint's type; CheckState treats any type but this one as a weapon that is
// not a missile launcher.
constexpr int WEAPON_MISSILES = 1;
constexpr int WEAPON_BEAM = 2;
// The room the script sets on fire and vents, and the one it adds crew to.
constexpr int FIRE_ROOM = 9;
constexpr int CREW_ROOM = 1;

using Node = rapidxml::xml_node<char>;

// Built from pointer and size, so it does not rely on a terminating zero after the value.
std::string NodeText(const Node *node)
{
    return std::string(node->value(), node->value_size());
}

bool AttributeIs(const rapidxml::xml_attribute<char> *attr, const char *value)
{
    // The sizes are compared first, so memcmp stays inside both strings. The match is exact: "PC"
    // does not equal "pc" or "PC2".
    return attr->value_size() == std::strlen(value) && std::memcmp(attr->value(), value, attr->value_size()) == 0;
}

// The text a state shows: an "id" attribute names a library text, else the
// element's own text is shown as it stands.
TextString ReadText(const Node *node)
{
    if (const rapidxml::xml_attribute<char> *id = node->first_attribute("id")) {
        return TextString(std::string(id->value(), id->value_size()), false);
    }
    return TextString(NodeText(node), true);
}

// Takes a plain function pointer, so the lambdas passed in must capture nothing. Null weapons and
// those without a blueprint are skipped before match runs, which is why WeaponType can follow the
// blueprint pointer unchecked. A null ship has no weapon.
bool HasWeapon(ShipManager *ship, bool (*match)(const ProjectileFactory &))
{
    if (!ship) return false;
    for (ProjectileFactory *weapon : ship->GetWeaponList()) {
        if (weapon && weapon->blueprint && match(*weapon)) return true;
    }
    return false;
}

int WeaponType(const ProjectileFactory &weapon)
{
    return weapon.blueprint->type;
}

// Looks the system's room up and reads its entry in the first crew table. The range test covers
// both a negative room, as for a system that has none, and a table shorter than the room number.
bool OwnCrewInSystemRoom(ShipManager *ship, int systemId)
{
    if (!ship || ship->crewCounts.empty()) return false;
    const int room = ship->SystemRoom(systemId);
    const std::vector<int> &own = ship->crewCounts[0];
    return room >= 0 && room < static_cast<int>(own.size()) && own[room] > 0;
}

}  // namespace

TutorialManager TutorialManager::Tutorial;

TutorialManager::TutorialManager() : tracker(0.75f, true)
{
    // The tracker loops from construction on and supplies the pulse of the second arrow in
    // OnRender.
    tracker.SetLoop(true, 0.0f);
    tracker.Start(0.0f);
}

TutorialManager::~TutorialManager()
{
    // The box is first made by OnRender; if nothing was drawn the pointer is null and the delete
    // does nothing.
    delete descBox;
}

bool TutorialManager::Running()
{
    return bRunning;
}

bool TutorialManager::QuitTutorial()
{
    return bQuitTutorial && bRunning;
}

void TutorialManager::OnLanguageChange()
{
    // Texts are looked up at each draw.
}

void TutorialManager::OnInit(ShipManager *ship, CommandGui *commandGui, CrewControl *crew, Upgrades *upgrades,
                             CombatControl *combat, SystemControl *, TabbedWindow *shipScreens)
{
    // Each of these may be null later, after Unlink, so the code that uses them tests them first.
    playerShip = ship;
    gui = commandGui;
    crewControl = crew;
    upgradeScreen = upgrades;
    combatControl = combat;
    shipInfo = shipScreens;

    ResourceControl &resources = ResourceControl::GlobalResources;
    arrow = resources.GetImageId("tutorial/arrow.png");
    arrow2 = resources.GetImageId("tutorial/arrow2.png");
    continueButton.OnInit(Globals::Rect(23, 7, 170, 32), 4, TextString("tutorial_continue"), 63);
    continueButton.SetBaseImage("tutorial/button_continue_base.png", Point(-23, -7), 170);
    LoadTutorial();
    hand.OnInit();
}

void TutorialManager::LinkMap(StarMap *map)
{
    starMap = map;
}

void TutorialManager::Unlink(const CommandGui *commandGui, const StarMap *map)
{
    // The tutorial outlives every interface: a later Stop or frame must not
    // reach into a freed one.
    if (map && starMap == map) starMap = nullptr;
    // The map was matched by its own pointer above, so it is dropped even if this test returns.
    // The gui pointer stands for the whole remaining set: if another interface has linked itself
    // since, its links stay.
    if (!commandGui || gui != commandGui) return;
    playerShip = nullptr;
    gui = nullptr;
    crewControl = nullptr;
    upgradeScreen = nullptr;
    combatControl = nullptr;
    shipInfo = nullptr;
}

void TutorialManager::LoadTutorial()
{
    // Cleared before reading, so a failed load leaves an empty order, which Start treats as a
    // finished tutorial.
    states.clear();
    stateOrder.clear();
    stateValues.clear();

    std::vector<char> text;
    if (!LoadDataDocument(DOCUMENT, text)) {
        zarvel_log("Could not load %s: the tutorial has no states\n", DOCUMENT);
        return;
    }
    char *start = text.data();
    // Steps over a UTF-8 byte order mark in front of the markup.
    if (std::strncmp(start, "\xEF\xBB\xBF", 3) == 0) start += 3;
    // rapidxml nodes point into the buffer they were parsed from, so text must stay alive and
    // unchanged in size while doc is used. The names and texts kept below are copies.
    rapidxml::xml_document<char> doc;
    ParseDataDocument(doc, start, DOCUMENT);
    const Node *root = GetDataDocumentRoot(doc, DOCUMENT);
    if (!root) return;

    for (const Node *node = root->first_node(); node; node = node->next_sibling()) {
        if (node->type() != rapidxml::node_element) continue;
        const std::string kind(node->name(), node->name_size());
        if (kind == "order") {
            const rapidxml::xml_attribute<char> *type = node->first_attribute("type");
            if (!type) {
                zarvel_log("An <order> in %s has no type: skipped\n", DOCUMENT);
                continue;
            }
            // Orders for other types are passed over. A second PC order would add its names after
            // those of the first.
            if (!AttributeIs(type, "PC")) continue;
            for (const Node *entry = node->first_node(); entry; entry = entry->next_sibling()) {
                if (entry->type() != rapidxml::node_element) continue;
                const std::string name = NodeText(entry);
                // The index is taken before the push, so the first name gets 0. For a name listed
                // twice the later index wins: with A, B, A the map holds 2 for A, and IsState("A")
                // is true only at the third place.
                stateValues[name] = static_cast<int>(stateOrder.size());
                stateOrder.push_back(name);
            }
        } else if (kind == "step") {
            const rapidxml::xml_attribute<char> *name = node->first_attribute("name");
            if (!name) {
                zarvel_log("A <step> in %s has no name: skipped\n", DOCUMENT);
                continue;
            }
            StateInfo info;
            // The first form present wins, in this order; a step with none of them keeps an empty
            // default text.
            for (const char *form : {"PC", "default", "IPAD"}) {
                if (const Node *textNode = node->first_node(form)) {
                    info.stateText = ReadText(textNode);
                    break;
                }
            }
            // Only the exact text "true" switches the button on; anything else leaves the state to
            // its goal.
            if (const Node *cont = node->first_node("continue")) info.stateContinueNeeded = NodeText(cont) == "true";
            for (const Node *a = node->first_node("arrow"); a; a = a->next_sibling("arrow")) {
                const rapidxml::xml_attribute<char> *type = a->first_attribute("type");
                // An arrow without a type is kept; one with a type must be for PC.
                if (type && !AttributeIs(type, "PC")) continue;
                const Node *x = a->first_node("x");
                const Node *y = a->first_node("y");
                const Node *angle = a->first_node("angle");
                if (!x || !y || !angle) {
                    zarvel_log("An <arrow> of step %.*s in %s lacks <x>, <y> or <angle>: skipped\n",
                               static_cast<int>(name->value_size()), name->value(), DOCUMENT);
                    continue;
                }
                ArrowDescription description;
                // atoi gives 0 for text that does not start with a number, so such an arrow is
                // still added.
                description.location = Point(std::atoi(NodeText(x).c_str()), std::atoi(NodeText(y).c_str()));
                description.rotation = static_cast<float>(std::atoi(NodeText(angle).c_str()));
                const rapidxml::xml_attribute<char> *relative = a->first_attribute("relative");
                description.upgradesRelative = relative && AttributeIs(relative, "upgrades");
                info.arrows.push_back(description);
            }
            // A later step of the same name replaces the earlier one whole, arrows included.
            states[std::string(name->value(), name->value_size())] = info;
        }
    }
}

void TutorialManager::Start()
{
    // Reloading undoes what an earlier run changed in the states: CheckState and AdvanceState
    // switch continue buttons on, and OnLoop clears the arrows of INVENTORY_2. Without it a second
    // run would begin with those changes in place.
    LoadTutorial();
    bRunning = true;
    bQuitTutorial = false;
    bTriggerEvent = false;
    currentState = 0;
    // With no state to play the tutorial ends as its last state would.
    if (stateOrder.empty()) {
        stateName.clear();
        // bRunning is already true here, which QuitTutorial needs before it reports the request.
        Finish();
        return;
    }
    // The first state is set directly; entry effects run only through AdvanceState.
    stateName = stateOrder[0];
}

void TutorialManager::Stop()
{
    // When nothing runs, the windows and the ship are left alone. Otherwise the lines below take
    // back the flags that OnLoop keeps setting, since it no longer runs its body once bRunning is
    // false.
    if (!bRunning) return;
    bRunning = false;
    bQuitTutorial = false;
    if (shipInfo) {
        shipInfo->SetBlockAccept(false);
        shipInfo->SetTutorial(false);
    }
    if (playerShip) playerShip->bHighlightCrew = false;
    if (combatControl) {
        combatControl->weapControl.bTutorialFlash = false;
        combatControl->weapControl.iFlashSlot = -1;
    }
}

void TutorialManager::Finish()
{
    // bRunning stays true, so the current state goes on being drawn until Stop is called.
    bQuitTutorial = true;
}

int TutorialManager::StateIndex(const std::string &name) const
{
    auto it = stateValues.find(name);
    return it == stateValues.end() ? -1 : it->second;
}

bool TutorialManager::IsState(const std::string &name)
{
    return StateIndex(name) == currentState;
}

bool TutorialManager::IsStateBefore(const std::string &name)
{
    const int index = StateIndex(name);
    return index >= 0 && currentState < index;
}

bool TutorialManager::IsStateAfter(const std::string &name)
{
    const int index = StateIndex(name);
    // Without the test for 0, the -1 of an unknown name would be below currentState and count as
    // already passed.
    return index >= 0 && index < currentState;
}

// References into a std::map survive the insertion of other entries, so callers may hold this one
// while states are added. Clearing the map in LoadTutorial ends its life.
TutorialManager::StateInfo &TutorialManager::CurrentState()
{
    // A name in the order without a step shows an empty box.
    return states[stateName];
}

bool TutorialManager::AllowJumping()
{
    // This is the state whose goal is an open star map, so the player has to be let through here.
    return !bRunning || IsState("DAMAGE_SYSTEM_7");
}

bool TutorialManager::AllowUpgrades()
{
    // These two states wait for the upgrade screen and the ship window to open.
    return !bRunning || IsState("COMBAT_5") || IsState("INVENTORY_1");
}

LocationEvent *TutorialManager::GetEvent()
{
    // EnterState raises the flag on COMBAT_4. It is lowered before the event is made, so a second
    // call returns null.
    if (!bTriggerEvent) return nullptr;
    bTriggerEvent = false;
    return EventGenerator::Generator.GetBaseEvent("TUTORIAL_MISSILE", 0, false, -1);
}

// Picks the goal by the state's name. True tells the caller to advance; a goal that ends in
// waitForContinue instead shows the button and returns false. A name without a branch reaches the
// last return, so such a state needs a continue button to be left.
bool TutorialManager::CheckState()
{
    StateInfo &state = CurrentState();
    // Once the button is on, the goal is not tested again, so undoing it later, say by moving the
    // crew away, does not take the button back.
    if (state.stateContinueNeeded) return false;
    ShipManager *ship = playerShip;
    // The state can only end through the continue button from now on.
    auto waitForContinue = [&state] {
        state.stateContinueNeeded = true;
        return false;
    };

    if (IsState("DAMAGE_SYSTEM_2")) {
        if (crewControl && crewControl->CountSelectedCrew() > 0) {
            hand.Stop();
            return true;
        }
        return false;
    }
    if (IsState("DAMAGE_SYSTEM_3")) return OwnCrewInSystemRoom(ship, SYSTEM_ENGINES);
    if (IsState("DAMAGE_SYSTEM_4")) {
        ShipSystem *engines = ship ? ship->GetSystem(SYSTEM_ENGINES) : nullptr;
        // The two halves of healthState being equal is taken as repaired.
        if (engines && engines->healthState.first == engines->healthState.second) return waitForContinue();
        return false;
    }
    if (IsState("POWER_SYSTEM_2")) {
        ShipSystem *engines = ship ? ship->GetSystem(SYSTEM_ENGINES) : nullptr;
        if (engines && engines->GetPowerLevel() >= 1) {
            hand.Stop();
            return waitForContinue();
        }
        return false;
    }
    if (IsState("FIRE_IPAD_2") || IsState("FIRE_PC_1")) {
        if (!ship) return false;
        // One open or broken airlock of the burning room is enough.
        for (Door *door : ship->ship.GetRoomAirlocks(FIRE_ROOM)) {
            if (door && (door->bOpen || door->IsBrokenOpen())) return true;
        }
        return false;
    }
    if (IsState("FIRE_END")) {
        // EnterState lit this room at the start of the fire steps; with no fire left in it the
        // goal is met.
        if (ship && ship->fireSpreader.CountInRoom(FIRE_ROOM) == 0) return waitForContinue();
        return false;
    }
    if (IsState("DAMAGE_SYSTEM_6")) {
        if (OwnCrewInSystemRoom(ship, SYSTEM_PILOT)) return waitForContinue();
        return false;
    }
    // This step ends when the map opens and STAR_MAP_1 when it closes again, so the two follow the
    // player in and out.
    if (IsState("DAMAGE_SYSTEM_7")) return starMap && starMap->bOpen;
    if (IsState("STAR_MAP_1")) return starMap && !starMap->bOpen;
    if (IsState("COMBAT_0")) return bGamePaused;
    if (IsState("COMBAT_1")) {
        return HasWeapon(ship, [](const ProjectileFactory &w) { return WeaponType(w) != WEAPON_MISSILES && w.powered; });
    }
    if (IsState("COMBAT_2")) {
        return HasWeapon(ship,
                         [](const ProjectileFactory &w) { return WeaponType(w) != WEAPON_MISSILES && w.bFiredOnce; });
    }
    if (IsState("COMBAT_4")) {
        return HasWeapon(ship,
                         [](const ProjectileFactory &w) { return WeaponType(w) == WEAPON_MISSILES && w.bFiredOnce; });
    }
    if (IsState("COMBAT_4_6")) return ship && ship->current_target == nullptr;
    if (IsState("COMBAT_5")) return upgradeScreen && upgradeScreen->bOpen;
    if (IsState("INVENTORY_1")) {
        if (shipInfo && shipInfo->bOpen) {
            // The goal has a side effect: the window is switched to this tab as the state ends.
            shipInfo->SetTab(2);
            return true;
        }
        return false;
    }
    if (IsState("INVENTORY_2")) return shipInfo && !shipInfo->bOpen;
    if (IsState("UPGRADES_1_2")) return upgradeScreen && !upgradeScreen->bOpen;
    if (IsState("UPGRADES_2")) {
        return HasWeapon(ship, [](const ProjectileFactory &w) { return WeaponType(w) == WEAPON_BEAM && w.powered; });
    }
    return false;
}

void TutorialManager::AdvanceState()
{
    const int next = currentState + 1;
    // The last state, or any state with nothing after it, ends the tutorial.
    if (stateName == LAST_STATE || next >= static_cast<int>(stateOrder.size())) {
        Finish();
        return;
    }
    // The index and the name must change together and before EnterState, because IsState compares
    // the index while CurrentState looks up the name.
    currentState = next;
    stateName = stateOrder[next];
    EnterState();
    // A goal already met on entry would otherwise skip the text unread on the next loop. If
    // COMBAT_1 begins with a suitable weapon powered, the state stays and shows its button
    // instead.
    if (CheckState()) CurrentState().stateContinueNeeded = true;
}

void TutorialManager::EnterState()
{
    ShipManager *ship = playerShip;
    if (IsState("POWER_SYSTEM_1")) {
        if (!ship) return;
        ship->ForceDecreaseSystemPower(SYSTEM_ENGINES);
        ship->ForceDecreaseSystemPower(SYSTEM_ENGINES);
    } else if (IsState("DAMAGE_SYSTEM_1")) {
        if (!ship) return;
        Damage damage;
        damage.iDamage = 2;
        damage.bFriendlyFire = true;
        damage.ownerId = -1;
        damage.selfId = -1;
        // The room is looked up by system, so the hit lands on the engines wherever this ship has
        // them.
        ship->DamageArea(ship->GetRoomCenter(ship->SystemRoom(SYSTEM_ENGINES)), damage, true);
        // The damage shows at once.
        ship->OnLoop();
    } else if (IsState("DAMAGE_SYSTEM_2")) {
        if (!ship) return;
        // The names are resolved to plain text now, in the language in use at this moment.
        ship->AddCrewMember(TextString("tutorial_extra_crew_1").GetText(), "human", false, CREW_ROOM, false, true);
        ship->AddCrewMember(TextString("tutorial_extra_crew_2").GetText(), "human", false, CREW_ROOM, false, false);
    } else if (IsState("FIRE_PC_1") || IsState("FIRE_IPAD_1")) {
        if (ship) ship->StartFire(FIRE_ROOM);
    } else if (IsState("COMBAT_4")) {
        // Only a request: the event itself is made when GetEvent is called. The game is unpaused
        // with it so that play goes on.
        bTriggerEvent = true;
        if (gui) gui->SetPaused(false, false);
    }
}

void TutorialManager::OnLoop()
{
    if (!bRunning) return;
    if (shipInfo) shipInfo->SetTutorial(true);
    // Comes before the flags below, so they already fit a state entered in this same call. At most
    // one state is passed per loop.
    if (CheckState()) AdvanceState();

    if (shipInfo && upgradeScreen && (IsState("UPGRADES_1") || IsState("UPGRADES_1_2"))) {
        const bool pending = upgradeScreen->GetTempUpgrade(SYSTEM_WEAPONS) != 0;
        // UPGRADES_1 blocks accepting whatever is chosen. UPGRADES_1_2 opens it once a weapons
        // upgrade is pending: pending true gives false, so not blocked.
        shipInfo->SetBlockAccept(!pending || IsState("UPGRADES_1"));
    }
    if (shipInfo && IsState("INVENTORY_2")) {
        // Blocked first and released only when a beam weapon is in the list, powered or not; the
        // arrows go at the same time, as the move they point out is done.
        shipInfo->SetBlockAccept(true);
        if (HasWeapon(playerShip, [](const ProjectileFactory &w) { return WeaponType(w) == WEAPON_BEAM; })) {
            CurrentState().arrows.clear();
            shipInfo->SetBlockAccept(false);
        }
    }
    if (playerShip) {
        // Written on each loop, so the highlight goes out by itself when the state is left.
        playerShip->bHighlightCrew = IsState("DAMAGE_SYSTEM_2");
        const int missiles = playerShip->GetMissileCount();
        // A ship at 0 missiles is given 10, so the missile goal of COMBAT_4 cannot stall for want
        // of ammunition.
        if (missiles <= 0) playerShip->ModifyMissileCount(10);
    }
    if (combatControl) {
        ArmamentControl &bar = combatControl->weapControl;
        if (IsState("COMBAT_1")) {
            bar.bTutorialFlash = true;
            bar.iFlashSlot = 1;
        } else if (IsState("COMBAT_5")) {
            bar.bTutorialFlash = true;
            bar.iFlashSlot = 3;
        } else {
            // Puts the flash out after COMBAT_1 and COMBAT_5; -1 selects no slot.
            bar.bTutorialFlash = false;
            bar.iFlashSlot = -1;
        }
    }
}

Point TutorialManager::TextBoxPosition()
{
    // The named states are tested before the range below, so they keep their own places even if
    // they fall inside it. The range leaves out both of its ends, and any other state uses the
    // last position.
    if (IsState("STAR_MAP_1")) return Point(50, 200);
    if (IsState("UPGRADES_1") || IsState("UPGRADES_1_2")) return Point(0, 230);
    if (IsState("INVENTORY_2")) return Point(0, 185);
    if (IsStateAfter("STAR_MAP_1") && IsStateBefore("INVENTORY_1")) return Point(520, 3);
    return Point(900, 50);
}

void TutorialManager::OnRender()
{
    if (!bRunning) return;
    const Point box = TextBoxPosition();
    // Advanced here and not in OnLoop, so the pulse moves with drawing.
    tracker.Update();
    StateInfo &state = CurrentState();
    const std::string text = state.stateText.GetText();

    const Pointf measured = freetype::easy_measurePrintLines(TEXT_FONT, 0.0f, 0.0f, TEXT_WIDTH, text);
    // A measured 150 gives 172 and is raised to 212; a measured 250 gives 272.
    const int height = std::max(static_cast<int>(measured.y + 22.0f), MIN_BOX_HEIGHT);
    // The frame is rebuilt only when the height changes, as with a longer text or another
    // language; moving the box needs no new one.
    if (height != descBoxHeight || !descBox) {
        delete descBox;
        descBox = new WindowFrame(7, 0, 323, height);
        descBoxHeight = height;
    }
    descBox->Draw(box.x, box.y);
    CSurface::GL_SetColor(GL_Color(1.0f, 1.0f, 1.0f, 1.0f));
    freetype::easy_printAutoNewlines(TEXT_FONT, static_cast<float>(box.x + 18), static_cast<float>(box.y + 15),
                                     TEXT_WIDTH, text);

    // Placed even while hidden. With the box at (900, 50) and a height of 212, the button goes to
    // (983, 265), just under the frame.
    continueButton.SetLocation(Point(box.x + 83, box.y + descBoxHeight + 3));
    if (state.stateContinueNeeded) continueButton.OnRender();

    // Without an upgrade screen, arrows relative to it fall back to their plain coordinates.
    const Point offset = upgradeScreen ? upgradeScreen->position : Point(0, 0);
    const float pulse = tracker.GetAlphaLevel(false);
    for (const ArrowDescription &a : state.arrows) {
        float x = static_cast<float>(a.location.x);
        float y = static_cast<float>(a.location.y);
        if (a.upgradesRelative) {
            x += static_cast<float>(offset.x);
            y += static_cast<float>(offset.y);
        }
        CSurface::GL_BlitPixelImage(arrow, x, y, ARROW_W, ARROW_H, a.rotation, GL_Color(1.0f, 1.0f, 1.0f, 1.0f),
                                    false);
        // Drawn over the steady arrow in the same place, with only its alpha changing.
        CSurface::GL_BlitPixelImage(arrow2, x, y, ARROW_W, ARROW_H, a.rotation, GL_Color(1.0f, 1.0f, 1.0f, pulse),
                                    false);
    }
}

void TutorialManager::MouseMove(int x, int y)
{
    if (!bRunning || !CurrentState().stateContinueNeeded) return;
    continueButton.MouseMove(x, y, false);
}

bool TutorialManager::MouseClick(int, int)
{
    // The click's coordinates are not used: what counts is the hover state left by the last
    // MouseMove.
    if (!bRunning || !continueButton.Hovering()) return false;
    // MouseMove is not passed on while the button is hidden, so an old hover may linger; this test
    // keeps it from advancing a state without a button.
    if (!CurrentState().stateContinueNeeded) return false;
    AdvanceState();
    return true;
}
