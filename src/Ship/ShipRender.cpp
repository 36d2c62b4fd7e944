/*
 * Draws a ship in layers and owns the textures and prebuilt primitives those layers use.
 * InitDrawing builds the hull, floor, grid and wall primitives and the engine flames, so it has to
 * run before the layers are drawn; the cloak picture and the door batch are made later, when first
 * needed. Most room layers take their strength from GetCloakAlpha, which follows the cloaking
 * tracker and the cloaked flag. The jump and explosion pictures reuse the same hull primitive, and
 * the explosion hands over to the jump for a jump-out.
 */
#include "Ship/Ship.h"

#include "Ship/Door.h"
#include "Ship/OuterHull.h"
#include "Ship/Room.h"
#include "Ship/ShipGraph.h"
#include "Utilities/CSurface.h"
#include "Utilities/ResourceControl.h"

#include <algorithm>
#include <string>

// Static, so one pair of sheets serves all ships. Both stay null until LoadDoorSheets runs.
GL_Texture *Ship::doorSheet = nullptr;
GL_Texture *Ship::doorSheetLarge = nullptr;

namespace {

constexpr GL_Color SHIP_RENDER_WHITE(1.0f, 1.0f, 1.0f, 1.0f);
// The cloak leaves this share of the hull's interior strength on the hull.
constexpr float CLOAKED_HULL = 0.75f;
// The glare texture's own size; it is scaled to the glare's size.
constexpr float GLARE_TEXTURE = 64.0f;
// The glare grows over the first half of its crossing and shrinks after.
constexpr float JUMP_CROSSING = 0.75f;

// Flames of the hulls that show them, relative to the hull image corner.
const Point FLAMES_STANDARD[2] = {{60, 39}, {60, 305}};
const Point FLAMES_CRUISER[2] = {{17, 44}, {17, 285}};

}  // namespace

/*------------------------------ Images ---------------------------------*/

void Ship::LoadDoorSheets()
{
    // The null tests make repeated calls cheap, while a sheet that came back null is requested
    // again on the next call.
    ResourceControl &rc = ResourceControl::GlobalResources;
    if (!doorSheet) doorSheet = rc.GetImageId("effects/door_sheet.png");
    if (!doorSheetLarge) doorSheetLarge = rc.GetImageId("effects/door_sheet_large.png");
}

void Ship::LoadImages()
{
    // Only the player's ship gets a floor image, which matches the side test in OnRenderBase. The
    // old primitives are destroyed before their pointers are overwritten, as nothing else would
    // release them afterwards.
    ResourceControl &rc = ResourceControl::GlobalResources;
    if (iShipId == 0) {
        shipFloor.tex = rc.GetImageId(floorImageName);
        CSurface::GL_DestroyPrimitive(floorPrimitive);
        floorPrimitive = rc.CreateImagePrimitive(shipFloor.tex, floorOffset.x, floorOffset.y, 0, SHIP_RENDER_WHITE, 1.0f, false);
    }
    shipImage.tex = rc.GetShipImageId(shipImageName);
    CSurface::GL_DestroyPrimitive(shipImagePrimitive);
    shipImagePrimitive = rc.CreateImagePrimitive(shipImage.tex, shipImage.x, shipImage.y, 0, SHIP_RENDER_WHITE, 1.0f, false);
}

void Ship::ClearImages()
{
    // Iterates over the addresses of the members so that each pointer is reset as well as its
    // primitive destroyed; a pointer left behind would be destroyed a second time by LoadImages or
    // LoadCloakImage.
    for (GL_Primitive **primitive : {&floorPrimitive, &shipImagePrimitive, &cloakPrimitive}) {
        CSurface::GL_DestroyPrimitive(*primitive);
        *primitive = nullptr;
    }
    shipFloor.tex = nullptr;
    shipImage.tex = nullptr;
    shipImageCloak.tex = nullptr;
}

// Loads on demand from OnRenderBase. A texture already present ends the call at once, so the work
// is done once until ClearImages drops the texture. When the image is null the size falls back to
// 1 by 1 instead of reading through the pointer.
void Ship::LoadCloakImage()
{
    if (shipImageCloak.tex || cloakImageName.empty()) return;
    ResourceControl &rc = ResourceControl::GlobalResources;
    shipImageCloak.tex = rc.GetImageId(cloakImageName);
    shipImageCloak.w = shipImageCloak.tex ? shipImageCloak.tex->width_ : 1;
    shipImageCloak.h = shipImageCloak.tex ? shipImageCloak.tex->height_ : 1;
    CSurface::GL_DestroyPrimitive(cloakPrimitive);
    cloakPrimitive = rc.CreateImagePrimitive(shipImageCloak.tex, cloakOffset.x, cloakOffset.y, 0, SHIP_RENDER_WHITE, 1.0f, false);
}

// Releases the six primitives but leaves the texture pointers alone. Because doorsPrimitive
// becomes null, the next UpdateDoorsPrimitive call rebuilds it; the other static layers need
// InitDrawing again.
void Ship::DestroyPrimitives()
{
    for (GL_Primitive **primitive : {&shipImagePrimitive, &floorPrimitive, &cloakPrimitive, &gridPrimitive,
                                     &wallsPrimitive, &doorsPrimitive}) {
        CSurface::GL_DestroyPrimitive(*primitive);
        *primitive = nullptr;
    }
}

void Ship::InitDrawing()
{
    // Flame positions are fixed here as ship box plus hull image offset plus flame offset. With a
    // box x of 100, an image x of -20 and the standard flame x of 60, the flame sits at 140. A
    // later change to the box or the image offset does not move the flames until this runs again.
    const Globals::Rect box = ShipGraph::GetShipInfo(iShipId)->shipBox;
    const bool cruiser = shipName == "fed_cruiser" || shipName == "fed_cruiser_2" || shipName == "fed_cruiser_3";
    const Point *flames = cruiser ? FLAMES_CRUISER : FLAMES_STANDARD;
    for (int k = 0; k < 2; ++k) {
        const Pointf at(static_cast<float>(box.x + shipImage.x + flames[k].x),
                        static_cast<float>(box.y + shipImage.y + flames[k].y));
        engineAnim[k] = Animation("effects/thrusters_on.png", 4, 0.5f, at, 88, 70, 0, -1);
        engineAnim[k].SetLoop(true, 0.0f);
        engineAnim[k].RandomStart();
    }

    // The descriptors are reset only after ClearImages has released what belonged to them, and
    // LoadImages then fills them again. shipImage is not reset as a whole, since its x and y still
    // place the new hull primitive.
    ClearImages();
    shipFloor = ImageDesc();
    shipImageCloak = ImageDesc();
    CSurface::GL_DestroyPrimitive(gridPrimitive);
    CSurface::GL_DestroyPrimitive(wallsPrimitive);
    gridPrimitive = nullptr;
    wallsPrimitive = nullptr;
    LoadImages();

    // The lines of all rooms go into one primitive, so the whole grid is drawn with a single call.
    // The walls below are batched the same way, so changes to either set of lines show only after
    // another InitDrawing.
    std::vector<GL_Line> grid;
    for (const Room *room : vRoomList)
        for (const auto &line : room->GetGridLines()) grid.emplace_back(line.first, line.second);
    gridPrimitive = CSurface::GL_CreateMultiLinePrimitive(grid, GL_Color(0.0f, 0.0f, 0.0f, 0.25f), 1.0f);

    std::vector<GL_Line> walls;
    for (const auto &room : wallLines)
        for (const auto &line : room) walls.emplace_back(line.first, line.second);
    wallsPrimitive = CSurface::GL_CreateMultiLinePrimitive(walls, GL_Color(0.0f, 0.0f, 0.0f, 1.0f), 2.0f);

    ResourceControl &rc = ResourceControl::GlobalResources;
    thrustersImage = rc.GetImageId("effects/thrusters_on_img.png");
    // The media layer answers a missing image with its stand-in; the flames
    // are then drawn as animations.
    if (thrustersImage && thrustersImage == rc.GetImageId("nullResource.png")) thrustersImage = nullptr;
    jumpGlare = rc.GetImageId("effects/glowing_star.png");
}

/*------------------------------ Layers ---------------------------------*/

float Ship::GetCloakAlpha(bool complete) const
{
    float full;
    if (cloakingTracker.Running())
        full = 1.0f - cloakingTracker.Progress(-1.0f);
    else
        full = bCloaked ? 0.0f : 1.0f;
    return complete ? full : full * 0.5f + 0.5f;
}

void Ship::OnRenderBase(bool enginesWorking)
{
    const float interior = GetCloakAlpha(false);
    // A settled cloak gives 0.5 * 0.75 = 0.375 for the hull. The reduction depends on bCloaked,
    // not on the tracker, so a fade with the flag off draws the hull at full strength.
    const float hullAlpha = bCloaked ? interior * CLOAKED_HULL : 1.0f;
    const Globals::Rect box = ShipGraph::GetShipInfo(iShipId)->shipBox;
    CSurface::GL_Translate(static_cast<float>(box.x), static_cast<float>(box.y));
    CSurface::GL_RenderPrimitiveWithAlpha(shipImagePrimitive, hullAlpha);

    const bool fading = cloakingTracker.Running();
    const float p = cloakingTracker.Progress(-1.0f);
    // The cloak picture shows during a fade that has made progress, at that progress as its
    // strength, or at full strength once the cloak has settled. Loading happens inside this
    // branch, so a ship that never cloaks never loads it.
    if ((fading && p > 0.0f) || (bCloaked && !fading)) {
        LoadCloakImage();
        CSurface::GL_RenderPrimitiveWithAlpha(cloakPrimitive, fading ? p : 1.0f);
    }
    if (iShipId == 0 && interior > 0.0f) CSurface::GL_RenderPrimitiveWithAlpha(floorPrimitive, interior);
    // Undoes the earlier translation by hand, as no matrix was pushed. The flames must come after
    // it because their positions already include the ship box.
    CSurface::GL_Translate(static_cast<float>(-box.x), static_cast<float>(-box.y));

    if (iShipId == 0 && enginesWorking && bShowEngines)
        for (Animation &engine : engineAnim) engine.OnRender(interior, SHIP_RENDER_WHITE, false);
}

void Ship::OnRenderFloor(bool forceView)
{
    // An opaque floor is drawn without blending.
    const float alpha = GetCloakAlpha(false);
    const bool blendOff = alpha >= 1.0f;
    if (blendOff) CSurface::GL_DisableBlend();
    for (Room *room : vRoomList)
        if (forceView || !room->bBlackedOut) room->OnRenderFloor(alpha, bExperiment);
    // Blending goes back on for the layers that follow, which rely on alpha.
    if (blendOff) CSurface::GL_EnableBlend();
}

void Ship::OnRenderFloorEffects(bool forceView)
{
    const float alpha = GetCloakAlpha(false);
    for (Room *room : vRoomList)
        if (forceView || !room->bBlackedOut) room->OnRenderO2Low(alpha);
    // The grid is drawn with its built-in alpha of 0.25 and does not fade with the cloak.
    CSurface::GL_RenderPrimitive(gridPrimitive);
}

void Ship::OnRenderSystem(int roomId, int computerLevel)
{
    if (Room *room = RoomAt(roomId, "OnRenderSystem")) room->OnRenderSystem(computerLevel);
}

void Ship::OnRenderBreaches()
{
    // Half a grid cell is added on both axes before asking which room the wall belongs to. Only a
    // wall whose room is known and blacked out is skipped; an id outside the room list still draws
    // the wall. The id doubles as the index into vRoomList.
    const ShipGraph *graph = ShipGraph::GetShipInfo(iShipId);
    const int half = ShipGraph::GRID_SIZE / 2;
    for (OuterHull *wall : vOuterWalls) {
        const Point corner = wall->GetLocation();
        const int roomId = graph->GetSelectedRoom(corner.x + half, corner.y + half, false);
        if (roomId >= 0 && roomId < static_cast<int>(vRoomList.size()) &&
            vRoomList[static_cast<size_t>(roomId)]->bBlackedOut)
            continue;
        wall->OnRender();
    }
}

void Ship::OnRenderFire(bool forceView)
{
    for (Room *room : vRoomList)
        if (forceView || !room->bBlackedOut) room->OnRenderFire();
}

void Ship::OnRenderBlackout()
{
    const float alpha = GetCloakAlpha(false);
    for (Room *room : vRoomList) room->OnRenderBlackout(alpha);
}

void Ship::OnRenderHighlight()
{
    for (Room *room : vRoomList) room->OnRenderHighlight();
}

void Ship::OnRenderSparks()
{
    for (Room *room : vRoomList) room->OnRenderSparks();
}

// Doors are drawn after the walls so that they cover the wall lines, and lockdown shards come
// last, on top of both.
void Ship::OnRenderWalls(bool forceView, bool doorControlMode)
{
    const float alpha = GetCloakAlpha(false);
    for (Room *room : vRoomList) room->OnRenderWalls(alpha);
    CSurface::GL_RenderPrimitive(wallsPrimitive);
    // Has to precede the loop below, which reads the door states this call refreshes.
    UpdateDoorsPrimitive(doorControlMode);
    CSurface::GL_RenderPrimitiveWithAlpha(doorsPrimitive, alpha);

    const size_t inner = vDoorList.size();
    for (size_t i = 0; i < inner + vOuterAirlocks.size(); ++i) {
        // Inner doors and outer airlocks share one numbering: with five inner doors, airlock 2 has
        // index 7. UpdateDoorsPrimitive fills doorState by the same scheme, so the two must change
        // together.
        Door *door = i < inner ? vDoorList[i] : vOuterAirlocks[i - inner];
        if (i < doorState.size() && doorState[i].state == DOOR_ANIMATING)
            door->OnRender(alpha, forceView, doorControlMode);
    }
    for (LockdownShard &shard : lockdowns) shard.OnRender();
}

void Ship::OnRenderJump(float progress)
{
    const Globals::Rect box = ShipGraph::GetShipInfo(iShipId)->shipBox;
    const bool player = iShipId == 0;
    // The matrix is pushed because the glare also scales it, which a reverse translation could not
    // undo.
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(static_cast<float>(box.x), static_cast<float>(box.y));
    CSurface::GL_SetPrimitiveAntialias(shipImagePrimitive, player);
    CSurface::GL_RenderPrimitiveWithAlpha(shipImagePrimitive, 1.0f - progress);
    // Antialiasing is switched off again because the same hull primitive serves the other hull
    // drawing methods.
    CSurface::GL_SetPrimitiveAntialias(shipImagePrimitive, false);

    // The glare finishes its crossing at progress 0.75, while the hull keeps fading until 1.
    const float q = std::min(progress / JUMP_CROSSING, 1.0f);
    float size = 0.0f;
    // At q = 0.25 the glare is 364 units wide and at q = 0.75 it is 300. At both ends of the
    // crossing the size is 0 and nothing is blitted.
    if (q > 0.0f && q != 1.0f) size = q < 0.5f ? 1200.0f * q + 64.0f : 600.0f - 1200.0f * (q - 0.5f);
    const float w = static_cast<float>(box.w);
    const float h = static_cast<float>(box.h);
    // The glare's centre moves from the left edge to the right for the player and from the bottom
    // edge to the top for other ships. Half the size is subtracted because the image is drawn from
    // its corner. This translation precedes the scaling, so it is in unscaled units.
    if (player)
        CSurface::GL_Translate(w * q - size / 2.0f, static_cast<float>(box.h / 2) - size / 2.0f);
    else
        CSurface::GL_Translate(static_cast<float>(box.w / 2) - size / 2.0f, h - size / 2.0f - h * q);
    if (size > 0.0f) {
        CSurface::GL_Scale(size / GLARE_TEXTURE, size / GLARE_TEXTURE);
        CSurface::GL_BlitImage(jumpGlare, 0.0f, 0.0f, GLARE_TEXTURE, GLARE_TEXTURE, 0.0f, SHIP_RENDER_WHITE, false);
    }
    CSurface::GL_PopMatrix();

    // The flame positions already hold the ship box.
    if (!player || !bShowEngines) return;
    // Follows the crossing rather than the raw progress, so the flames are gone by progress 0.75,
    // before the hull is.
    const float alpha = 1.0f - q;
    for (Animation &engine : engineAnim) {
        if (thrustersImage) {
            const Pointf at = engine.GetPosition();
            ResourceControl::GlobalResources.RenderImage(thrustersImage, static_cast<int>(at.x), static_cast<int>(at.y),
                                                         0, SHIP_RENDER_WHITE, alpha, false);
        } else {
            engine.OnRender(alpha, SHIP_RENDER_WHITE, false);
        }
    }
}

void Ship::OnRenderExplosion()
{
    const Globals::Rect box = ShipGraph::GetShipInfo(iShipId)->shipBox;
    if (explosion.Running()) explosion.OnRender(box, shipImage, shipImagePrimitive);
    // A jump-out explosion ends in the jump picture for its last quarter.
    const float progress = explosion.Progress(-1.0f);
    const float start = ExplosionAnimation::JUMP_PROGRESS;
    // The remaining quarter is stretched to the full range: an eighth past the start gives a jump
    // progress of 0.5.
    if (explosion.bJumpOut && progress > start) OnRenderJump((progress - start) * 4.0f);
}

void Ship::OnRenderSimple(float alpha)
{
    const Globals::Rect box = ShipGraph::GetShipInfo(iShipId)->shipBox;
    CSurface::GL_Translate(static_cast<float>(box.x), static_cast<float>(box.y));
    CSurface::GL_RenderPrimitiveWithAlpha(shipImagePrimitive, alpha);
    CSurface::GL_Translate(static_cast<float>(-box.x), static_cast<float>(-box.y));
}

void Ship::HideInterior()
{
    for (Room *room : vRoomList) room->SetBlackout(true);
}

void Ship::SetWeaponAnimations(const std::vector<WeaponAnimation *> &animations)
{
    explosion.weaponAnims = animations;
}

/*------------------------------ Doors ----------------------------------*/

bool Ship::UpdateDoorState(int index, Door *)
{
    // The table grows to fit the index, so callers need not size it beforehand. Negative indices
    // are ignored.
    if (index < 0) return false;
    if (doorState.size() < static_cast<size_t>(index) + 1) doorState.resize(static_cast<size_t>(index) + 1);
    doorState[static_cast<size_t>(index)].state = DOOR_ANIMATING;
    return false;
}

// The states are refreshed on every call, but the vertex batch is rebuilt only when it does not
// exist or the door control mode has changed. The refresh also guarantees that doorState has an
// entry for each index the rebuild loop reads.
void Ship::UpdateDoorsPrimitive(bool doorControlMode)
{
    const bool rebuild = !doorsPrimitive || doorControlMode != lastDoorControlMode;
    const int inner = static_cast<int>(vDoorList.size());
    for (int i = 0; i < inner; ++i) UpdateDoorState(i, vDoorList[static_cast<size_t>(i)]);
    for (size_t j = 0; j < vOuterAirlocks.size(); ++j) UpdateDoorState(inner + static_cast<int>(j), vOuterAirlocks[j]);
    if (!rebuild) return;

    CSurface::GL_DestroyPrimitive(doorsPrimitive);
    std::vector<GL_ColorTexVertex> vertices;
    const size_t count = vDoorList.size() + vOuterAirlocks.size();
    for (size_t i = 0; i < count; ++i) {
        const Door *door = i < vDoorList.size() ? vDoorList[i] : vOuterAirlocks[i - vDoorList.size()];
        if (doorState[i].state != DOOR_ANIMATING) AddDoorVertices(door, vertices);
    }
    // The batch is tied to one texture, which is why a change of mode forces a rebuild. Recording
    // the mode afterwards lets later calls in the same mode return early.
    doorsPrimitive =
        CSurface::GL_CreateMultiImageColorPrimitive(doorControlMode ? doorSheetLarge : doorSheet, vertices);
    lastDoorControlMode = doorControlMode;
}

void Ship::AddDoorVertices(const Door *door, std::vector<GL_ColorTexVertex> &vertices) const
{
    // Without a sheet there is no frame to cut.
    if (!doorSheet || doorSheet->width_ <= 0 || doorSheet->height_ <= 0) return;
    Point origin, size;
    door->GetFrameInfo(origin, size);
    const float sheetW = static_cast<float>(doorSheet->width_);
    const float sheetH = static_cast<float>(doorSheet->height_);
    // Turns pixel positions into fractions of the sheet. On a 100 by 50 sheet, a 20 by 20 frame at
    // (20, 10) spans 0.2 to 0.4 across and 0.2 to 0.6 down.
    const float u0 = static_cast<float>(origin.x) / sheetW;
    const float u1 = static_cast<float>(origin.x + size.x) / sheetW;
    const float v0 = static_cast<float>(origin.y) / sheetH;
    const float v1 = static_cast<float>(origin.y + size.y) / sheetH;
    // Texture corners top-left, top-right, bottom-right, bottom-left.
    const Pointf tex[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    // A horizontal door's frame is the vertical one turned a quarter.
    static constexpr int STRAIGHT[4] = {0, 1, 2, 3};
    static constexpr int TURNED[4] = {3, 0, 1, 2};
    // The turned order gives the quad's top-left corner the frame's bottom-left texel and its
    // top-right corner the frame's top-left, which rotates the picture clockwise without moving
    // the quad.
    const int *order = door->bVertical ? STRAIGHT : TURNED;

    const Point at = door->GetAnimPosition();
    const float x0 = static_cast<float>(at.x);
    const float y0 = static_cast<float>(at.y);
    const float x1 = static_cast<float>(at.x + size.x);
    const float y1 = static_cast<float>(at.y + size.y);
    const Pointf quad[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    const GL_Color c = door->GetColor();
    // Appends exactly four vertices per door, in the same corner order as the quad, each carrying
    // the door's colour so that differently coloured doors fit in one batch.
    for (int k = 0; k < 4; ++k) {
        const Pointf &t = tex[order[k]];
        vertices.push_back({quad[k].x, quad[k].y, t.x, t.y, c.r, c.g, c.b, c.a});
    }
}
