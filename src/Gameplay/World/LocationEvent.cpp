/*
 * Supplies the two environment status effects, tells whether a bundle of resources holds anything,
 * and strips an event once its beacon has been used. ClearEvent empties the lists first, then
 * takes one of two ways: a beacon event keeps its choices and returns early, while another event
 * derives its environment and effects anew from the ship and the old environment before the rest
 * is reset.
 */
#include "Gameplay/World/LocationEvent.h"

StatusEffect StatusEffect::GetNebulaEffect()
{
    // Built once, on the first call; callers get a copy and may change it freely.
    static const StatusEffect nebula{TYPE_LIMIT, 7, 0, TARGET_ALL};
    return nebula;
}

StatusEffect StatusEffect::GetStormEffect()
{
    static const StatusEffect storm{TYPE_DIVIDE, 17, 2, TARGET_ALL};
    return storm;
}

void BoardingEvent::Clear()
{
    type.clear();
    min = 0;
    max = 0;
    amount = 0;
}

namespace {

void ClearGoods(ResourceEvent &stuff)
{
    stuff.missiles = 0;
    stuff.fuel = 0;
    stuff.drones = 0;
    stuff.scrap = 0;
    stuff.weapon = nullptr;
    stuff.drone = nullptr;
    stuff.crew = 0;
}

bool HasBlueprint(const Blueprint *blueprint)
{
    return blueprint && blueprint->type != -1;
}

}  // namespace

bool ResourceEvent::GetEmpty(bool ignoreNegativeCrew) const
{
    if (missiles != 0 || fuel != 0 || drones != 0 || scrap != 0) return false;
    if (HasBlueprint(weapon) || HasBlueprint(drone) || (augment && !augment->name.empty())) return false;
    // A crew of -1 therefore counts as empty here, but as something to show in the full test
    // below.
    if (ignoreNegativeCrew) return crew <= 0;
    return crew == 0 && !intruders && hullDamage == 0 && fleetDelay == 0 && systemId == -1 && upgradeAmount == 0 &&
           removeItem.empty();
}

void LocationEvent::ClearEvent(bool force)
{
    if (fleetPosition == FLEET_REBEL && !force) return;
    // Emptied before the hazard is added again below, so that repeated clearing cannot pile up
    // effects.
    statusEffects.clear();
    damage.clear();
    boarders.Clear();
    if (beacon) {
        text = TextString();
        ClearGoods(stuff);
        // Passes false, so a follow-up event held by the pursuing fleet stays intact.
        if (!choices.empty() && choices.front().event) choices.front().event->ClearEvent(false);
        return;
    }
    // A ship fought here keeps its hazard; otherwise only the cloud is left.
    if (!ship.actualBlueprint.blueprintName.empty()) {
        if (environment == ENV_STORM) statusEffects.push_back(StatusEffect::GetStormEffect());
        if (environment == ENV_NEBULA) statusEffects.push_back(StatusEffect::GetNebulaEffect());
    } else if (environment == ENV_NEBULA || environment == ENV_STORM) {
        environment = ENV_NEBULA;
        statusEffects.push_back(StatusEffect::GetNebulaEffect());
    } else {
        environment = ENV_NONE;
    }
    store = false;
    reveal_map = false;
    distressBeacon = false;
    repair = false;
    modifyPursuit = 0;
    pStore = nullptr;
    ClearGoods(stuff);
    text = TextString();
    // Drops the pointers only; the generator still owns the events behind them.
    choices.clear();
}

void LocationEvent::AddChoice(const TextString &text, LocationEvent *event, const ChoiceReq &requirement,
                              bool hiddenReward)
{
    // The fields follow the order of Choice, event first, not that of the parameters.
    choices.push_back({event, text, requirement, hiddenReward});
}
