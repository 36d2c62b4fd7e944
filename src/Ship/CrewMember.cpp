// Construction, the default answers, slots and walking.
#include "Ship/CrewMember.h"

#include "Ship/CrewAnimation.h"
#include "Ship/Door.h"
#include "Ship/Repairable.h"
#include "Ship/Ship.h"
#include "Utilities/CFPS.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"

#include <cmath>

int CrewMember::iDeathCount = 0;

CrewMember::CrewMember(const CrewBlueprint &myBlueprint, int shipId, bool intruder, CrewAnimation *anim)
    : CrewTarget(shipId), intruder(intruder), crewAnim(anim), healthBox("people/health_box.png", 0, 0),
      healthBoxRed("people/health_box_red.png", 0, 0), currentShipId(shipId), type(myBlueprint.name),
      species(myBlueprint.name), blueprint(myBlueprint),
      healing("people/healing_strip11.png", 11, 1.0f, Pointf(0.0f, 0.0f), 352, 32, 0, 11),
      stunned("effects/stun_burst2.png", 8, 1.0f, Pointf(0.0f, 0.0f), 160, 20, 0, 8),
      mindControlled("people/mindcontrol_strip8.png", 8, 1.0f, Pointf(0.0f, 0.0f), 112, 14, 0, 8),
      stunIcon("people/stun_strip5.png", 5, 1.0f, Pointf(0.0f, 0.0f), 70, 14, 0, 5),
      movementTarget("people/green_destination.png", 0, 0)
{
    SetName(blueprint.crewNameLong, false);

    if (species == "human") {
        for (int i = 0; i < 6 && i < static_cast<int>(blueprint.skillLevel.size()); ++i) {
            auto &[progress, maximum] = blueprint.skillLevel[i];
            const int human = HUMAN_SKILL_MAX[i];
            if (maximum == human) continue;
            if (progress == maximum) {
                progress = human;
            } else if (progress == maximum / 2) {
                progress = human / 2;
            } else {
                progress = static_cast<int>(static_cast<float>(progress) * 0.9f);
            }
            maximum = human;
        }
    }

    if (!crewAnim) crewAnim = new CrewAnimation(shipId, type, Pointf(x, y), iShipId != 0);

    std::vector<GL_Color> colors;
    blueprint.colorChoices.resize(blueprint.colorLayers.size(), -1);
    for (size_t i = 0; i < blueprint.colorLayers.size(); ++i) {
        const auto &layer = blueprint.colorLayers[i];
        if (layer.empty()) continue;
        int &choice = blueprint.colorChoices[i];
        // A choice outside the layer (a damaged record) is drawn afresh rather
        // than read past the list.
        if (choice < 0 || choice >= static_cast<int>(layer.size())) {
            choice = Globals::RNG.Get() % static_cast<int>(layer.size());
        }
        colors.push_back(layer[choice]);
    }
    crewAnim->SetMale(blueprint.male);
    crewAnim->SetLayers(colors);

    flashHealthTracker.Start(0.0f);
    for (Animation *a : {&healing, &stunned, &mindControlled, &stunIcon}) a->SetLoop(true, 0.0f);

    task = CrewTask{TASK_NOTHING, -1, -1};
    currentSlot = Slot();
    iRoomId = -1;
    size = 4.0f;
    width = 30;
    last_door = nullptr;
    bDead = false;

    AddEquipment(type);
}

CrewMember::~CrewMember() { delete crewAnim; }

float CrewMember::Speed() { return CFPS::FPSControl.GetSpeedFactor(); }

ShipGraph *CrewMember::Graph() const
{
    if (currentShipId < 0) return nullptr;
    return ShipGraph::GetShipInfo(currentShipId);
}

bool CrewMember::Dying() const { return crewAnim && crewAnim->status == CrewAnimation::ANIM_DYING; }

bool CrewMember::Teleporting() const { return crewAnim && crewAnim->status == CrewAnimation::ANIM_TELE; }

bool CrewMember::StandingAt(Point p) const
{
    return std::fabs(x - static_cast<float>(p.x)) < 0.5f && std::fabs(y - static_cast<float>(p.y)) < 0.5f;
}

/*---------------------------- Default answers ----------------------------*/

Point CrewMember::GetPosition() { return Point(static_cast<int>(x), static_cast<int>(y)); }

float CrewMember::PositionShift()
{
    if (bSharedSpot && StandingAt(currentSlot.worldLocation)) return intruder ? 10.0f : -4.0f;
    return 3.0f;
}

bool CrewMember::ApplyDamage(float amount)
{
    const bool wasAlive = health.first > 0.0f;
    DirectModifyHealth(amount);
    return wasAlive && health.first <= 0.0f;
}

bool CrewMember::ValidTarget(int shipId) { return !bDead && !Dying() && currentShipId == shipId; }

void CrewMember::Jump()
{
    stats.stat[STAT_JUMPS] += 1;
    ResetPower();
}

bool CrewMember::GetIntruder() { return bMindControlled ? iShipId == currentShipId : iShipId != currentShipId; }

void CrewMember::SetOutOfGame()
{
    bOutOfGame = true;
    bDead = true;
    fStunTime = 0.0f;
    bMindControlled = false;
    iDeathCount += 1;
    iDeathNumber = iDeathCount;
}

bool CrewMember::CountForVictory() { return (!bDead && !Dying()) || clone_ready; }

bool CrewMember::GetControllable()
{
    if (iShipId != 0) return false;
    return !bDead && !bMindControlled;
}

bool CrewMember::CanRepair() { return !intruder && !bDead && !Dying(); }

bool CrewMember::CanMan() { return !intruder && fStunTime <= 0.0f && !Dying(); }

bool CrewMember::CanTeleport()
{
    if (Dying()) return false;
    if (!AtFinalGoal() && iRoomId != currentSlot.roomId && !intruder) return false;
    return iShipId != 0 || !bMindControlled;
}

bool CrewMember::FireFightingSoundEffect() { return fStunTime > 0.0f ? false : RepairingFire(); }

bool CrewMember::ProvidesVision() { return iShipId == 0 || bMindControlled; }

Damage CrewMember::GetRoomDamage() { return Damage(); }

/*--------------------------------- Slots ---------------------------------*/

bool CrewMember::ValidRoom(int roomId) const
{
    return ship && roomId >= 0 && roomId < static_cast<int>(ship->vRoomList.size());
}

Slot CrewMember::FindSlot(int roomId, int slotId, bool closeEnough)
{
    if (!ship) return Slot();
    const bool side = SlotSide();
    if (ship->FullRoom(roomId, side)) {
        if (!closeEnough) return Slot();
        roomId = ship->GetAvailableRoom(roomId, side);
    }
    // Every room full: the search answers the room count, where no slot is.
    if (!ValidRoom(roomId)) return Slot();
    if (slotId == -1 || ship->IsSlotFilled(slotId, roomId, side)) slotId = ship->GetAvailableRoomSlot(roomId, side);
    if (slotId < 0) return Slot();
    ShipGraph *graph = Graph();
    Slot slot;
    slot.roomId = roomId;
    slot.slotId = slotId;
    if (graph) slot.worldLocation = graph->GetSlotWorldPosition(slotId, roomId);
    return slot;
}

bool CrewMember::NeedSlot() { return IsDrone() && !bDead && currentSlot.slotId < 0; }

void CrewMember::EmptySlot()
{
    if (currentSlot.roomId < 0 || currentSlot.slotId < 0) return;
    if (ship) ship->EmptyRoomSlot(currentSlot.slotId, currentSlot.roomId, SlotSide());
    currentSlot = Slot();
}

void CrewMember::SetRoom(int roomId)
{
    if (!ship) return;
    EmptySlot();
    const bool side = SlotSide();
    const int room = ship->GetAvailableRoom(roomId, side);
    const int slot = ValidRoom(room) ? ship->GetAvailableRoomSlot(room, side) : -1;
    if (slot < 0) {
        zarvel_log("crew member %s: no free slot near room %d, left unplaced\n", type.c_str(), roomId);
        return;
    }
    ship->FillRoomSlot(slot, room, side);
    ShipGraph *graph = Graph();
    const Point centre = graph ? graph->GetSlotWorldPosition(slot, room) : Point(-1, -1);
    x = goal_x = static_cast<float>(centre.x);
    y = goal_y = static_cast<float>(centre.y);
    crewAnim->SetPosition(centre.x, centre.y);
    iRoomId = room;
    currentSlot = Slot{room, slot, centre};
    ClearPath();
    ClearTask();
}

void CrewMember::SetPosition(Point p)
{
    x = goal_x = static_cast<float>(p.x);
    y = goal_y = static_cast<float>(p.y);
    path.finish = p;
    crewAnim->SetPosition(p.x, p.y);
    EmptySlot();
}

void CrewMember::SetCurrentShip(int shipId)
{
    currentShipId = shipId;
    crewAnim->SetCurrentShip(shipId);
}

void CrewMember::SetFrozen(bool frozen)
{
    if (frozen && !bFrozen) bFrozenLocation = false;
    if (!frozen && bFrozen) bFrozenLocation = true;
    bFrozen = frozen;
}

bool CrewMember::NeedFrozenLocation() const { return bFrozen && !AtFinalGoal() && !bFrozenLocation; }

void CrewMember::ClearPosition()
{
    savedPosition.roomId = -1;
    savedPosition.slotId = -1;
}

bool CrewMember::RestorePosition() { return MoveToRoom(savedPosition.roomId, savedPosition.slotId, true); }

Point CrewMember::GetLocation() const
{
    return Point(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
}

bool CrewMember::WithinRect(int rx, int ry, int rw, int rh) const
{
    if (rw < 0) {
        rx += rw;
        rw = -rw;
    }
    if (rh < 0) {
        ry += rh;
        rh = -rh;
    }
    return x > static_cast<float>(rx) && x < static_cast<float>(rx + rw) && y > static_cast<float>(ry) &&
           y < static_cast<float>(ry + rh);
}

bool CrewMember::ContainsPoint(int mX, int mY) const
{
    const int h = static_cast<int>(35.0f * scale + 0.5f) / 2;
    const float fx = static_cast<float>(mX);
    const float fy = static_cast<float>(mY);
    return fx > x - h && fx < x + h && fy > y - h && fy < y + h;
}

/*--------------------------------- Paths ---------------------------------*/

bool CrewMember::MoveToRoom(int roomId, int slotId, bool bForceMove)
{
    if (fStunTime > 0.0f && AtFinalGoal() && !bForceMove) return false;
    if (bDead) return false;
    if (roomId == currentSlot.roomId && !bForceMove) return false;
    if (roomId == -1) return false;
    const Slot slot = FindSlot(roomId, slotId, false);
    if (slot.roomId < 0 || slot.slotId < 0) return false;
    ShipGraph *graph = Graph();
    if (!graph) return false;
    const Path route = graph->FindPath(GetPosition(), slot.worldLocation, iShipId);
    if (route.distance == -1.0f) return false;

    SetCurrentTarget(nullptr, false);
    if (!(blockingDoor && !route.doors.empty() && route.doors.front() == blockingDoor)) blockingDoor = nullptr;
    EmptySlot();
    SetRoomPath(slot.slotId, slot.roomId);
    return true;
}

void CrewMember::SetRoomPath(int slotId, int roomId)
{
    if (!ship) return;
    if (slotId < 0 || !ValidRoom(roomId)) {
        zarvel_log("crew member %s: slot %d of room %d cannot be taken\n", type.c_str(), slotId, roomId);
        return;
    }
    currentSlot.roomId = roomId;
    currentSlot.slotId = slotId;
    ship->FillRoomSlot(slotId, roomId, SlotSide());
    ShipGraph *graph = Graph();
    if (!graph) return;
    currentSlot.worldLocation = graph->GetSlotWorldPosition(slotId, roomId);
    const Path route = graph->FindPath(GetPosition(), currentSlot.worldLocation, iShipId);
    if (route.distance == -1.0f || route.finish == path.finish) return;
    path = route;
    new_path = true;
}

bool CrewMember::CheckRoomPath(int roomId)
{
    if (!ValidRoom(roomId)) return false;
    const bool side = SlotSide();
    if (ship->FullRoom(roomId, side)) return false;
    const int slot = ship->GetAvailableRoomSlot(roomId, side);
    ShipGraph *graph = Graph();
    if (slot < 0 || !graph) return false;
    return graph->FindPath(GetPosition(), graph->GetSlotWorldPosition(slot, roomId), iShipId).distance != -1.0f;
}

bool CrewMember::SetPath(Path newPath)
{
    if (newPath.distance != -1.0f && !(newPath.finish == path.finish)) {
        path = newPath;
        new_path = true;
        return true;
    }
    return newPath.finish == GetLocation();
}

void CrewMember::ClearPath()
{
    ShipGraph *graph = Graph();
    if (graph) path = graph->FindPath(GetPosition(), currentSlot.worldLocation, -1);
    new_path = true;
}

Point CrewMember::GetNextGoal() const
{
    return Point(static_cast<int>(std::lround(goal_x)), static_cast<int>(std::lround(goal_y)));
}

Point CrewMember::GetFinalGoal() const { return path.distance == -1.0f ? Point(-1, -1) : path.finish; }

bool CrewMember::AtGoal()
{
    if (std::fabs(x - goal_x) < 0.5f && std::fabs(y - goal_y) < 0.5f) {
        x = goal_x;
        y = goal_y;
        return true;
    }
    return false;
}

bool CrewMember::AtFinalGoal() const { return StandingAt(currentSlot.worldLocation); }

bool CrewMember::GetNewGoal()
{
    if (last_door) {
        last_door->FakeClose();
        last_door = nullptr;
    }
    if (path.distance == -1.0f) return false;
    ShipGraph *graph = Graph();
    if (!graph) return false;
    const Point here = GetPosition();

    if (path.doors.empty()) {
        const Point into = graph->GetIntoRoom(iRoomId, here);
        if (into.x != -1 && into.y != -1) {
            goal_x = static_cast<float>(into.x);
            goal_y = static_cast<float>(into.y);
            return true;
        }
        goal_x = static_cast<float>(path.finish.x);
        goal_y = static_cast<float>(path.finish.y);
        if (AtGoal()) {
            path.distance = -1.0f;
            return false;
        }
        return true;
    }

    Door *door = path.doors.front();
    const Point mid = door->GetCenterPoint();
    const Point entry = door->GetEntryWay(iRoomId);
    if (!(ShipGraph::TranslateToGrid(here) == ShipGraph::TranslateToGrid(entry))) {
        const Point into = graph->GetIntoRoom(iRoomId, here);
        const Point to = into.x != -1 && into.y != -1 ? into : entry;
        goal_x = static_cast<float>(to.x);
        goal_y = static_cast<float>(to.y);
        return true;
    }

    const bool left = door->bVertical && mid.x < entry.x;
    const bool right = door->bVertical && mid.x > entry.x;
    const bool below = !door->bVertical && mid.y > entry.y;
    const bool above = !door->bVertical && mid.y < entry.y;

    if (door->IsSealed(iShipId) && (!bMindControlled || door->IsLockedDown())) {
        if (!blockingDoor) {
            const int r = Globals::RNG.Get() % 17 - 8;
            Point stand = mid;
            if (below) stand = Point(mid.x + r, mid.y - 11);
            else if (above) stand = Point(mid.x + r, mid.y + 11);
            else if (left) stand = Point(mid.x + 11, mid.y + r);
            else if (right) stand = Point(mid.x - 11, mid.y + r);
            goal_x = static_cast<float>(stand.x);
            goal_y = static_cast<float>(stand.y);
        }
        blockingDoor = door;
        SetCurrentTarget(door, false);
        return true;
    }

    blockingDoor = nullptr;
    SetCurrentTarget(nullptr, false);
    const float ex = static_cast<float>(entry.x);
    const float ey = static_cast<float>(entry.y);
    if (!door->bVertical) {
        if (std::fabs(x - ex) > 0.05f) {
            goal_x = ex;
            goal_y = y;
            return true;
        }
        goal_x = x;
        goal_y = above ? ey - 35.0f : ey + 34.0f;
    } else {
        if (std::fabs(y - ey) > 0.05f) {
            goal_x = x;
            goal_y = ey;
            return true;
        }
        goal_x = left ? ex - 35.0f : right ? ex + 34.0f : x;
        goal_y = left || right ? y : ey + 34.0f;
    }
    if (!door->bOpen && !door->IsBrokenOpen()) {
        last_door = door;
        door->FakeOpen();
    }
    path.doors.erase(path.doors.begin());
    return true;
}

/*-------------------------------- Walking --------------------------------*/

float CrewMember::GetMoveSpeed()
{
    float factor = 1.0f;
    if (HasAugmentation("CREW_STIMS") && CanStim()) factor = 1.0f + GetAugmentationValue("CREW_STIMS");
    if (HasAugmentation("DRONE_SPEED") && IsDrone()) factor = 1.0f + GetAugmentationValue("DRONE_SPEED");
    factor *= GetMoveSpeedMultipler();
    return 5.0f * factor * Speed();
}

void CrewMember::UpdateMovement()
{
    if (Teleporting() || health.first <= 0.0f) return;
    if (!AtGoal()) {
        if (!new_path) {
            if (bDead) {
                speed_x = speed_y = 0.0f;
                return;
            }
            if (Repairing()) StopRepairing();
            const Pointf next = Globals::GetNextPoint(Pointf(x, y), GetMoveSpeed(), Pointf(goal_x, goal_y));
            x = next.x;
            y = next.y;
            return;
        }
    }
    if (GetNewGoal()) crewAnim->SetDirection(Pointf(x, y), Pointf(goal_x, goal_y));
    new_path = false;
}

void CrewMember::MovementBeforeFight()
{
    if (last_door && !AtFinalGoal()) last_door->FakeOpen();
    intruder = GetIntruder();
    ShipGraph *graph = Graph();
    iRoomId = graph ? graph->GetSelectedRoom(static_cast<int>(x), static_cast<int>(y), true) : -1;
}

bool CrewMember::MovementAfterFight()
{
    if (!IsBusy() && ValidRoom(iRoomId) && !ship->IsPrimarySlotFilled(iRoomId) && CanMan()) {
        MoveToRoom(iRoomId, -1, true);
    }
    if (fStunTime <= 0.0f && !Teleporting() && health.first > 0.0f && !(bFrozen && AtFinalGoal())) {
        UpdateMovement();
    }

    const bool moving = !AtFinalGoal() && !blockingDoor;
    crewAnim->bFrozen = bFrozen && AtFinalGoal();
    crewAnim->bStunned = fStunTime > 0.0f;

    if (currentRepair && iOnFire > 0 && !intruder && !bFighting) {
        const Point cell = ShipGraph::TranslateToGrid(GetPosition());
        crewAnim->SetDirection(Pointf(cell), Pointf(currentRepair->GetGridLocation()));
    } else if (bFighting && !moving) {
        crewAnim->SetDirection(Pointf(x, y), currentTarget);
    } else if (!IsBusy()) {
        int direction = 0;
        if (bActiveManning && ValidRoom(iRoomId)) {
            direction = ship->GetPrimaryDirection(iRoomId);
            if (direction > 3) direction = 0;
        }
        crewAnim->moveDirection = direction;
    }
    return moving;
}
