// Loads arbitrary bytes as a crew member's saved block, a crystal one's
// appended fields included, at file versions around the block's gates.
// Nothing may be read past the file, and a teleport is restored only as the
// down-facing teleport strip.  A member loaded whole then lives on what it
// read, aboard a ship of three rooms: it walks into the next room, fights
// the enemy waiting there, dies, is cloned and walks again.
#include "Ship/CrewAnimation.h"
#include "Ship/CrewMember.h"
#include "Ship/CrystalAlien.h"
#include "Ship/Ship.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Settings.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "graphics_recorder.h"
#include "ship_fixtures.h"

namespace {

void require(bool ok)
{
    if (!ok) std::abort();
}

class Plain : public CrewMember {
public:
    Plain(const CrewBlueprint &bp, int side) : CrewMember(bp, side, false, nullptr) {}
};

// Both sides run a frame, the fighters facing each other while they share a
// room.  With no sprite sheets loaded the fight strips never reach a punch
// frame, so every eighth frame lands the blow the strip would.
void Frames(CrewMember &member, CrewMember &enemy, int count)
{
    for (int frame = 0; frame < count; ++frame) {
        const bool together = member.GetCurrentRoomId() == enemy.GetCurrentRoomId();
        if (together && !member.IsDead() && !enemy.IsDead()) {
            if (!member.crewTarget) member.SetCurrentTarget(&enemy, false);
            if (!enemy.crewTarget) enemy.SetCurrentTarget(&member, false);
            if (frame % 8 == 0) {
                member.crewAnim->fDamageDone = 2.0f;
                enemy.crewAnim->fDamageDone = 2.0f;
            }
        }
        member.OnLoop();
        enemy.OnLoop();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static ship_fixtures::RecordedGraphics graphics;
    // The first byte picks the version (3 to 10) and whether a crystal loads it.
    if (size < 1) return 0;
    Settings::settings.loadingSaveVersion = 3 + (data[0] & 7);
    const bool crystal = (data[0] & 8) != 0;

    std::FILE *f = std::fopen("crew.sav", "wb");
    if (!f) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);

    // A fresh ship and frame clock for every input; the death count is the
    // run's, which the block sets.
    ship_fixtures::ResetShipTables();
    ship_fixtures::SetSpeedFactor(1.0f);
    ship_fixtures::SeedRandom(false, 5);
    CrewMember::iDeathCount = 0;
    ship_fixtures::TestShip layout(0);
    ship_fixtures::BuildThreeRooms(layout);
    Ship ship(0);
    for (auto &room : layout.rooms) ship.vRoomList.push_back(room.get());
    for (auto &door : layout.doors) ship.vDoorList.push_back(door.get());

    CrewBlueprint bp;
    bp.name = crystal ? "crystal" : "human";
    const int side = crystal ? 1 : 0;
    std::unique_ptr<CrewMember> member;
    if (crystal) {
        member = std::make_unique<CrystalAlien>(bp, side, false);
    } else {
        member = std::make_unique<Plain>(bp, side);
    }
    delete member->crewAnim;
    auto anim = std::make_unique<CrewAnimation>(side, bp.name, Pointf(), crystal);
    member->crewAnim = anim.get();
    // Aboard before its block is read, as the ship's loader places it.
    member->SetCurrentShip(0);
    member->SetShip(&ship);
    member->SetRoom(0);

    const int fd = FileHelper::readBinaryFile("crew.sav");
    require(fd == FileHelper::MAGIC_FD);
    member->LoadState(fd);
    require(FileHelper::getPosition(fd) <= static_cast<int>(size - 1) || FileHelper::fileDamaged());
    if (anim->Teleporting()) require(anim->direction == DIR_DOWN);
    anim->OnUpdate(Pointf(), false, false, false, false, false);
    const bool damaged = FileHelper::fileDamaged();
    FileHelper::closeBinaryFile(fd);

    if (!damaged) {
        CrewBlueprint enemyBp;
        enemyBp.name = "human";
        Plain enemy(enemyBp, 1 - side);
        enemy.SetCurrentShip(0);
        enemy.SetShip(&ship);
        enemy.SetRoom(1);

        member->MoveToRoom(1, -1, false);
        Frames(*member, enemy, 90);
        // A death the clone bay answers, then the clone's arrival and a walk.
        member->SetCloneReady(true);
        if (!member->IsDead()) member->Kill(false);
        Frames(*member, enemy, 10);
        member->Clone();
        member->SetRoom(2);
        Frames(*member, enemy, 30);
        member->MoveToRoom(0, -1, false);
        Frames(*member, enemy, 60);

        member->SetCurrentTarget(nullptr, false);
        enemy.SetCurrentTarget(nullptr, false);
        enemy.EmptySlot();
    }
    member->EmptySlot();
    member->crewAnim = nullptr;
    member.reset();
    ship.vRoomList.clear();
    ship.vDoorList.clear();
    ship_fixtures::ResetShipTables();
    graphics_recorder::clear();
    return 0;
}
