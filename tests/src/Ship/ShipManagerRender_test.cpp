// labels: unit
// A whole ship drawn through the recording renderer.  Each layer is told by
// the colour it is drawn in (shield white at its layer alpha, room floor,
// blackout grey, a selected room's yellow frame, a stunned crew member's
// grey body), so the log shows which layers were drawn, in which order and
// under which tint.  Also: the jump finishing through the drawing, the resist message,
// the weapon-charge switch and the crew tooltip.

#include "ship_manager_world.h"

#include "Gameplay/ProjectileFactory.h"
#include "Ship/CrewAnimation.h"
#include "Ship/Room.h"
#include "Ship/Selectable.h"
#include "Utilities/Animation.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CSurface.h"
#include "Utilities/DamageMessage.h"
#include "Utilities/Globals.h"
#include "graphics_recorder.h"
#include "sysdep/sys-graphics.h"
#include "ship_fixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace ShipManagerRender_test {

namespace {

using ship_world::ShipWorld;
using Rgba = std::array<float, 4>;

// The fixed colour in force at every draw, in order.
std::vector<Rgba> DrawColours()
{
    std::vector<Rgba> out;
    Rgba fixed{-1.0f, -1.0f, -1.0f, -1.0f};
    for (const RecordedCall &c : graphics_recorder::calls()) {
        if (c.op == "graphics_set_vec4_param" && c.args[0] == double(SYS_GRAPHICS_PARAM_FIXED_COLOR)) {
            for (int i = 0; i < 4; ++i) fixed[i] = static_cast<float>(c.args[1 + i]);
        } else if (c.op == "graphics_draw_primitive") {
            out.push_back(fixed);
        }
    }
    return out;
}

// The first draw in colour `want` scaled by k (alpha kept); -1 when none.
int FirstDraw(const std::vector<Rgba> &draws, Rgba want, float k)
{
    for (size_t i = 0; i < draws.size(); ++i) {
        bool same = true;
        for (int c = 0; c < 4; ++c) {
            const float expected = c < 3 ? want[c] * k : want[c];
            same = same && std::fabs(draws[i][c] - expected) < 1e-4f;
        }
        if (same) return static_cast<int>(i);
    }
    return -1;
}

// Two of two shield layers on the player's ship: 0.4 + 0.6 x 2 / 3.5; on
// an enemy's: 0.4 + 0.6 x 2 / 4.
const Rgba PLAYER_SHIELD{1.0f, 1.0f, 1.0f, 0.4f + 0.6f * 2.0f / 3.5f};
const Rgba ENEMY_SHIELD{1.0f, 1.0f, 1.0f, 0.4f + 0.6f * 2.0f / 4.0f};
const Rgba FLOOR{230.0f / 255, 226.0f / 255, 219.0f / 255, 1.0f};
const Rgba BLACKOUT{55.0f / 255, 55.0f / 255, 55.0f / 255, 1.0f};
// A selected room's yellow frame.
const Rgba ROOM_FRAME{1.0f, 1.0f, 0.0f, 1.0f};
// A stunned crew member's grey body.
const Rgba STUNNED_CREW{125.0f / 255, 125.0f / 255, 125.0f / 255, 1.0f};

bool TintsCleared()
{
    const GL_Color t = CSurface::GetColorTint();
    return t.r == 1.0f && t.g == 1.0f && t.b == 1.0f && t.a == 1.0f;
}

const char *const WALKS[] = {"human_walk_down", "human_walk_right", "human_walk_up", "human_walk_left"};

class ShipRender : public ShipWorld {
protected:
    void SetUp() override
    {
        ShipWorld::SetUp();
        // Crew frames to draw; their sheet is never loaded.
        std::string xml = "<Zarvel><animSheet name=\"crew_fx\" w=\"140\" h=\"35\" fw=\"35\" fh=\"35\">none.png</animSheet>";
        for (const char *name : WALKS) {
            xml += std::string("<anim name=\"") + name +
                   "\"><sheet>crew_fx</sheet><desc length=\"4\" x=\"0\" y=\"0\"/><time>1</time></anim>";
        }
        AnimationControl::Animations.ReadAnimations(xml + "</Zarvel>", "ship_render.xml");
    }
    void TearDown() override
    {
        Globals::Library.Clear();
        ships.clear();
        for (const char *name : WALKS) AnimationControl::Animations.animations.erase(name);
        ship_fixtures::FreeAnimationQuads();
        ShipWorld::TearDown();
    }

    // Shields of two layers in room 0, sensors in room 7, room 4 dark,
    // room 2 selected, every room at full oxygen.
    ShipManager &Ship(int shipId)
    {
        ShipManager &s = Make(shipId, {{SYSTEM_SHIELDS, 0, 2}, {SYSTEM_SENSORS, 7, 1}});
        s.shieldSystem->shields.power.first = s.shieldSystem->shields.power.second = 2;
        for (Room *room : s.ship.vRoomList) room->lastO2 = 100.0f;
        s.ship.vRoomList[4]->SetBlackout(true);
        s.ship.vRoomList[2]->SetSelected(Selectable::STATE_SELECTED);
        return s;
    }

    // A crew member of the ship's side in the room, drawn stunned.
    static CrewMember *Stunned(ShipManager &s, int room, const std::string &name)
    {
        CrewMember *crew = s.AddCrewMember(ship_world::Crew("human", name), -1, false, room, false);
        crew->crewAnim->SetStunned(true);
        return crew;
    }

    static std::vector<Rgba> Drawn(ShipManager &s, bool showInterior, bool doorControl)
    {
        graphics_recorder::clear();
        s.OnRender(showInterior, doorControl);
        return DrawColours();
    }
};

// Shields, floor, blackout, the selected room's frame and crew in that
// order.  The hacking overlay dims everything by half; door control dims
// floor, blackout and crew by a further quarter on the player's ship only,
// and not the room frame drawn between them.
TEST_F(ShipRender, LayersInOrderUnderTheirTints)
{
    struct Case {
        const char *what;
        int shipId;
        bool overlay, doorControl;
        float inner, outer;
    } cases[] = {
        {"plain", 0, false, false, 1.0f, 1.0f},
        {"hacking overlay", 0, true, false, 0.5f, 0.5f},
        {"door control", 0, false, true, 0.75f, 1.0f},
        {"overlay and door control", 0, true, true, 0.375f, 0.5f},
        {"enemy in door control", 1, false, true, 1.0f, 1.0f},
    };
    for (const Case &c : cases) {
        ResetWorld(false, 7);
        ShipManager &s = Ship(c.shipId);
        Stunned(s, 1, "Ann");
        s.showNetwork = c.overlay;
        const std::vector<Rgba> draws = Drawn(s, true, c.doorControl);

        const Rgba shield = c.shipId == 0 ? PLAYER_SHIELD : ENEMY_SHIELD;
        const int order[] = {FirstDraw(draws, shield, c.outer), FirstDraw(draws, FLOOR, c.inner),
                             FirstDraw(draws, BLACKOUT, c.inner), FirstDraw(draws, ROOM_FRAME, c.outer),
                             FirstDraw(draws, STUNNED_CREW, c.inner)};
        const char *names[] = {"shield", "floor", "blackout", "room frame", "crew"};
        for (int i = 0; i < 5; ++i) {
            EXPECT_GE(order[i], 0) << c.what << ": " << names[i] << " not drawn in its tint";
            if (i > 0) {
                EXPECT_LT(order[i - 1], order[i]) << c.what << ": " << names[i - 1] << " before " << names[i];
            }
        }
        // Nothing of the interior in the outer tint when they differ.
        if (c.inner != c.outer) {
            EXPECT_EQ(FirstDraw(draws, FLOOR, c.outer), -1) << c.what;
        }
        EXPECT_TRUE(TintsCleared()) << c.what;
    }
}

// A hidden interior leaves shields (and weapons and hull) only; a ship that
// is not drawn as a room, or is destroyed, draws neither shield nor floor.
TEST_F(ShipRender, WhichShipsShowTheirInterior)
{
    struct Case {
        const char *what;
        bool hostile, cloaked, playerCrew, showRoom, destroyed;
        bool shield, floor;
    } cases[] = {
        {"hostile", true, false, false, true, false, true, true},
        {"cloaked", true, true, false, true, false, true, false},
        {"cloaked with a boarding party", true, true, true, true, false, true, true},
        {"not hostile", false, false, false, true, false, true, false},
        {"not hostile with player crew", false, false, true, true, false, true, true},
        {"not shown as a room", true, false, false, false, false, false, false},
        {"destroyed", true, false, false, true, true, false, false},
    };
    for (const Case &c : cases) {
        ResetWorld(false, 7);
        ShipManager &s = Make(1, {{SYSTEM_SHIELDS, 0, 2}, {SYSTEM_CLOAKING, 1, 1}});
        s.shieldSystem->shields.power.first = s.shieldSystem->shields.power.second = 2;
        s.hostile = c.hostile;
        s.cloakSystem->bTurnedOn = c.cloaked;
        s.bContainsPlayerCrew = c.playerCrew;
        s.bShowRoom = c.showRoom;
        s.bDestroyed = c.destroyed;
        const std::vector<Rgba> draws = Drawn(s, true, false);
        EXPECT_EQ(FirstDraw(draws, ENEMY_SHIELD, 1.0f) >= 0, c.shield) << c.what;
        EXPECT_EQ(FirstDraw(draws, FLOOR, 1.0f) >= 0, c.floor) << c.what;
        EXPECT_TRUE(TintsCleared()) << c.what;
    }
}

// While the jump animation runs only the jump picture is drawn, undimmed by
// the overlay: at 1.25 s the base shield is at 1 - 0.5.  The arrival ends
// with the drawing, never in customize mode.
TEST_F(ShipRender, JumpPictureAndTheArrivalEndingInTheDrawing)
{
    ShipManager &s = Ship(0);
    s.showNetwork = true;
    s.jumpAnimation.Start(1.25f);
    const std::vector<Rgba> draws = Drawn(s, true, false);
    const float half = 0.4f * 0.5f + 0.6f * (2.0f / 3.5f * 0.5f);
    EXPECT_GE(FirstDraw(draws, {1.0f, 1.0f, 1.0f, half}, 1.0f), 0);
    EXPECT_EQ(FirstDraw(draws, FLOOR, 1.0f), -1);
    EXPECT_EQ(FirstDraw(draws, FLOOR, 0.5f), -1);
    EXPECT_TRUE(TintsCleared());

    for (int mode : {0, 1}) {
        s.iCustomizeMode = mode;
        s.bJumping = true;
        s.jumpAnimation.StartReverse(-1.0f);
        for (int f = 0; f < 31; ++f) s.OnRender(true, false);
        EXPECT_TRUE(s.bJumping) << "mode " << mode;
        s.OnRender(true, false);
        EXPECT_EQ(s.bJumping, mode != 0) << "mode " << mode;
        EXPECT_EQ(s.jumpAnimation.Running(), mode != 0) << "mode " << mode;
    }
}

// A resisted hit shows RESIST in magenta 20 left of the crew member, dark
// room or not, once per hit.  The message itself shifts its x by up to 10
// either way.
TEST_F(ShipRender, ResistedHitLeavesAMessageBesideTheCrew)
{
    ShipManager &s = Ship(1);
    CrewMember *lit = s.AddCrewMember(ship_world::Crew("rock", "Lit"), -1, false, 1, false);
    CrewMember *dark = s.AddCrewMember(ship_world::Crew("rock", "Dark"), -1, false, 4, false);
    lit->x = 100.7f;
    lit->y = 50.9f;
    lit->SetResisted(true);
    dark->SetResisted(true);
    s.OnRender(true, false);
    ASSERT_EQ(s.damMessages.size(), 2u);
    const DamageMessage *m = s.damMessages[0];
    EXPECT_NEAR(m->position.x, 80.0f, 10.0f);
    EXPECT_FLOAT_EQ(m->position.y, 50.0f);
    EXPECT_FLOAT_EQ(m->tracker.time, 1.0f);
    EXPECT_EQ(m->color.r, 1.0f);
    EXPECT_EQ(m->color.g, 0.0f);
    EXPECT_EQ(m->color.b, 1.0f);
    EXPECT_EQ(m->color.a, 1.0f);
    EXPECT_NEAR(s.damMessages[1]->position.x, static_cast<float>(static_cast<int>(dark->x) - 20), 10.0f);
    EXPECT_FLOAT_EQ(s.damMessages[1]->position.y, static_cast<float>(static_cast<int>(dark->y)));
    s.OnRender(true, false);
    EXPECT_EQ(s.damMessages.size(), 2u);
    for (DamageMessage *message : s.damMessages) delete message;
    s.damMessages.clear();
}

TEST_F(ShipRender, WeaponChargeShownUnlessDyingOrJumping)
{
    struct Case {
        bool show, destroyed, jumping, shown;
    } cases[] = {
        {true, false, false, true},
        {false, false, false, false},
        {true, true, false, false},
        {true, false, true, false},
    };
    for (const Case &c : cases) {
        ResetWorld(false, 7);
        ShipManager &s = Make(1, {{SYSTEM_WEAPONS, 3, 3}, {SYSTEM_ARTILLERY, 2, 1}});
        s.AddWeapon(&BlueprintManager::Blueprints.weaponBlueprints["TEST_ARTILLERY"], -1);
        s.bDestroyed = c.destroyed;
        s.bJumping = c.jumping;
        s.SetShowWeaponCharge(c.show);
        const std::string what = std::string(c.show ? "show" : "hide") + (c.destroyed ? ", destroyed" : "") +
                                 (c.jumping ? ", jumping" : "");
        ASSERT_EQ(s.GetWeaponList().size(), 1u);
        EXPECT_EQ(s.GetWeaponList()[0]->weaponVisual.bShowCharge, c.shown) << what;
        EXPECT_EQ(s.artillerySystems[0]->GetWeapon()->weaponVisual.bShowCharge, c.shown) << what;
    }
}

// The living crew under the point in lit rooms, joined by " \n"; a
// mind-controlled one adds the mind-control line after its own.
TEST_F(ShipRender, TooltipJoinsTheCrewUnderThePoint)
{
    Globals::Library.LoadText("<Zarvel><text name=\"health_tooltip\">Health \\1/\\2</text>"
                              "<text name=\"mind_controlled_tooltip\">Controlled</text></Zarvel>",
                              "test");
    const std::string ann = "Ann \nHealth 100/100";
    const std::string bo = "Bo \nHealth 100/100";
    struct Case {
        const char *what;
        bool boControlled, boDead, boDark;
        int x;
        std::string tip;
    } cases[] = {
        {"both", false, false, false, 200, ann + " \n" + bo},
        {"second controlled", true, false, false, 200, ann + " \n" + bo + " \nControlled"},
        {"second dead", false, true, false, 200, ann},
        {"second in a dark room", false, false, true, 200, ann},
        {"nobody there", false, false, false, 300, ""},
    };
    for (const Case &c : cases) {
        ResetWorld(false, 7);
        ShipManager &s = Make(0, {});
        CrewMember *a = s.AddCrewMember(ship_world::Crew("human", "Ann"), -1, false, 1, false);
        CrewMember *b = s.AddCrewMember(ship_world::Crew("human", "Bo"), -1, false, 1, false);
        for (CrewMember *crew : {a, b}) {
            crew->x = 200.0f;
            crew->y = 50.0f;
        }
        b->ForceMindControl(c.boControlled);
        b->bDead = c.boDead;
        if (c.boDark) b->iRoomId = 2;
        s.ship.vRoomList[2]->SetBlackout(true);
        EXPECT_EQ(s.GetTooltip(c.x, 50), c.tip) << c.what;
    }
}

}  // namespace

}  // namespace ShipManagerRender_test
