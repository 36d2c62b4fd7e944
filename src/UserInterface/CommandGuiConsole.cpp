// The developer's console: one typed line changes the running game at once.
// Nothing is reported back; a name that names nothing gets whatever the
// called operation makes of it.
#include "UserInterface/CommandGui.h"

#include "CompleteShip.h"
#include "Gameplay/AchievementTracker.h"
#include "Gameplay/ScoreKeeper.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/World/EventGenerator.h"
#include "Gameplay/World/StarMap.h"
#include "Gameplay/World/XmlValues.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/freetype.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <string>

namespace {

// The part of `change` that keeps `current + change` an int: a count can
// be pushed to its limit but never past it.
int Headroom(int current, int change)
{
    // Both bounds are worked out in long long, since INT_MIN - current or INT_MAX - current can
    // itself overflow an int. With current at 2147483600 and change at 100, high is 47 and the
    // result is 47. A negative current raises low instead, and low never passes high, which
    // std::clamp requires.
    const long long low = std::max<long long>(INT_MIN, static_cast<long long>(INT_MIN) - current);
    const long long high = std::min<long long>(INT_MAX, static_cast<long long>(INT_MAX) - current);
    return static_cast<int>(std::clamp<long long>(change, low, high));
}

void AddFuel(ShipManager &ship, int amount)
{
    // The sum is widened before the clamp, so it cannot wrap. The count also stops at zero: 5 fuel
    // with an amount of -8 leaves 0, not -3.
    const long long fuel = static_cast<long long>(ship.fuel_count) + amount;
    ship.fuel_count = static_cast<int>(std::clamp<long long>(fuel, 0, INT_MAX));
}

std::string Mapped(const std::string &line, int (*map)(int))
{
    std::string out = line;
    // The cast to unsigned char is needed because toupper and tolower are undefined for negative
    // values, which a plain char can hold for non-ASCII bytes. The length never changes, so an
    // offset found in the mapped copy also fits the typed line.
    for (char &c : out) c = static_cast<char>(map(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

void CommandGui::CheckCommandPrompt()
{
    const std::string line = inputBox.GetInput();
    // An empty string counts as no command.
    if (!line.empty()) RunCommand(line);
}

void CommandGui::RunCommand(const std::string &command)
{
    // Command words are matched against the upper-case copy, so their case does not matter, while
    // arg is cut from the line as typed and keeps its case for name lookups.
    const std::string upper = Mapped(command, std::toupper);
    const std::string lower = Mapped(command, std::tolower);
    // A word ending in a blank starts the line; any other is the whole line.
    std::string arg;
    // A match also fills arg with the rest of the line: "SCRAP 50" matches "SCRAP " and leaves
    // "50". The trailing blank keeps "DRONE " from matching "DRONES 5", and a word without one,
    // such as "RICH", does not match "RICH 5".
    auto is = [&](const std::string &word) {
        const bool prefix = !word.empty() && word.back() == ' ';
        if (prefix ? upper.compare(0, word.size(), word) != 0 : upper != word) return false;
        arg = command.substr(std::min(word.size(), command.size()));
        return true;
    };
    ShipManager *ship = shipComplete ? shipComplete->shipManager : nullptr;

    if (is("EVENT ")) {
        loadEvent = arg;
        loadSector = -1;
    } else if (is("INDEX ")) {
        EventGenerator::Generator.forceRandomIndex = xmlvalues::ToInt(arg);
    } else if (is("LOAD ")) {
        loadEvent.clear();
        // The name ends at the first blank and the number after it is the sector: "LOAD NAME 3"
        // gives "NAME" and 3. Without a blank, substr takes the whole argument.
        const size_t blank = arg.find(' ');
        loadEvent = arg.substr(0, blank);
        if (blank != std::string::npos) loadSector = xmlvalues::ToInt(arg.substr(blank + 1));
    } else if (is("ACH ")) {
        AchievementTracker::Tracker.SetAchievement(arg, false, true);
    } else if (is("CLEAR_ONLINE_ACH ")) {
        if (arg == "ALL") {
            AchievementTracker::Tracker.ClearOnlineAchievements();
        } else {
            AchievementTracker::Tracker.ClearOnlineAchievement(arg);
        }
    } else if (is("SECTOR ")) {
        if (!starMap || !ship) return;
        // A sector jump begins at once, even while one is under way.
        starMap->forceSectorChoice = arg;
        // The destination has to be set before StartJump, which leaves the beacon toward
        // newLocation.
        newLocation = &starMap->dummyNewSector;
        StartJump();
    } else if (is("SCRAP ")) {
        if (ship) ship->ModifyScrapCount(Headroom(ship->currentScrap, xmlvalues::ToInt(arg)), false);
    } else if (is("WEAPON ")) {
        equipScreen.AddWeapon(BlueprintManager::Blueprints.GetWeaponBlueprint(arg), true, false);
    } else if (is("SHIP ")) {
        if (upper.substr(5) == "ALL") {
            ScoreKeeper::Keeper.forceUnlockAll = true;
        } else {
            ScoreKeeper::Keeper.UnlockShip(ScoreKeeper::Keeper.GetShipId(arg).first, 0, true, false);
        }
    } else if (is("DRONES ")) {
        if (ship) ship->ModifyDroneCount(Headroom(ship->GetDroneCount(), xmlvalues::ToInt(arg)));
    } else if (is("DRONE ")) {
        equipScreen.AddDrone(BlueprintManager::Blueprints.GetDroneBlueprint(arg), true, false);
    } else if (is("FUEL ")) {
        if (ship) AddFuel(*ship, xmlvalues::ToInt(arg));
    } else if (is("MISSILES ")) {
        if (ship) ship->ModifyMissileCount(Headroom(ship->GetMissileCount(), xmlvalues::ToInt(arg)));
    } else if (is("HULL ")) {
        // The most negative int has no positive twin: it repairs as much as
        // the largest int would.
        const int amount = xmlvalues::ToInt(arg);
        // The call takes damage, so the sign is flipped: HULL 5 passes -5 and HULL -5 passes 5.
        // INT_MIN passes INT_MAX, because its own negation would overflow.
        if (ship) ship->DamageHull(amount == INT_MIN ? INT_MAX : -amount, false);
    } else if (is("RICH")) {
        if (!ship) return;
        ship->ModifyMissileCount(Headroom(ship->GetMissileCount(), 80));
        AddFuel(*ship, 80);
        ship->ModifyDroneCount(Headroom(ship->GetDroneCount(), 80));
        ship->ModifyScrapCount(Headroom(ship->currentScrap, 1999), false);
    } else if (is("GOD")) {
        if (ship) ship->UpgradeAll();
    } else if (is("SYS ")) {
        if (ship) ship->AddSystem(ShipSystem::NameToSystemId(arg));
    } else if (is("EXIT")) {
        if (starMap) starMap->ForceExitBeacon();
    } else if (is("AUG ")) {
        if (ship) ship->AddAugmentation(arg);
    } else if (is("CREW ")) {
        if (shipComplete) shipComplete->AddCrewMember(arg, "", false);
    } else if (is("DELETE")) {
        if (ShipManager *target = combatControl.GetCurrentTarget()) target->Blowup();
    } else if (is("LANG ")) {
        std::string code = lower.substr(5);
        const size_t hyphen = code.find('-');
        // Only the letter after the hyphen goes back to upper case, so "ZH-HANS" becomes
        // "zh-Hans". Subtracting 32 is the ASCII step from a lower-case letter to its capital, and
        // the size test keeps a trailing hyphen from indexing past the end.
        if (hyphen != std::string::npos && hyphen + 1 < code.size()) code[hyphen + 1] -= 32;
        Globals::Library.SetLanguage(code);
        freetype::clearCache();
    } else if (is("LOADTEXT")) {
        zarvel_log("Reloading all text\n");
        ResourceControl::GlobalResources.LoadText();
    }
}
