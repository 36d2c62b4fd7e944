/*
 * Supplies the generic armament slot with the name, power, colour, tooltip and overlays of one
 * drone. The answers are read from pDrone when asked, so power, hacking and rebuilding show up
 * without another SetDrone call; only the icon is chosen there. An empty slot has a null pDrone,
 * and the getters then return an empty, zero, false or grey value.
 */
#include "UserInterface/DroneBox.h"

#include "Gameplay/Drone.h"
#include "Gameplay/World/Blueprint.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/TextLibrary.h"

namespace {

GL_Color Scaled(float r, float g, float b) { return GL_Color(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f); }

}  // namespace

GL_Primitive *DroneBox::droneIcon = nullptr;

DroneBox::DroneBox(Point loc) : ArmamentBox(loc, 0, Point(NAME_OFFSET_X, NAME_OFFSET_Y), 10049, true)
{
    if (!droneIcon) {
        droneIcon = CSurface::GL_CreatePixelImagePrimitive(
            ResourceControl::GlobalResources.GetImageId("ui_icons/icon_drones.png"), 34.0f, 10.0f, 32.0f, 32.0f, 0.0f,
            GL_Color(1.0f, 1.0f, 1.0f, 1.0f), false);
    }
    SetIcon("", "systemUI/weapbox_inner_droneoff.png", Point(0, 0));
}

// The fraction is cut off, so 0.75 of 50 gives 37. Nothing is clamped: progress has to lie between
// 0 and 1 for the bar to stay inside the box.
int DroneBox::RebuildOverlayHeight(float progress, int fullHeight) { return int(progress * float(fullHeight)); }

void DroneBox::SetDrone(Drone *drone)
{
    if (drone == pDrone) return;
    pDrone = drone;
    if (!drone) {
        SetIcon("", "systemUI/weapbox_inner_droneoff.png", Point(0, 0));
        return;
    }
    const std::string combatIcon = drone->blueprint ? drone->blueprint->combatIcon : std::string();
    // Without a combat icon the name stays empty, so no path is built around a missing part.
    const std::string name = combatIcon.empty() ? "" : "systemUI/weapbox_icon_D_" + combatIcon + ".png";
    SetIcon(name, "systemUI/weapbox_inner_dronebox.png", Point(0, 2));
}

std::string DroneBox::Name() { return pDrone ? pDrone->GetName() : std::string(); }

bool DroneBox::Powered() { return pDrone && pDrone->GetPowered(); }

int DroneBox::RealRequiredPower() { return pDrone ? pDrone->powerRequired : 0; }

int DroneBox::GetBonusPower() { return pDrone ? pDrone->iBonusPower : 0; }

bool DroneBox::GetHacked() { return pDrone && pDrone->iHackLevel > 1; }

GL_Color DroneBox::StatusColor()
{
    if (!pDrone) return Scaled(190, 190, 190);
    if (pDrone->GetPowered()) {
        // Hacking shows only on a powered drone; an unpowered one is red while rebuilding and
        // otherwise grey, hacked or not.
        if (pDrone->iHackLevel > 1) {
            return ScaledColor(COLOR_PURPLE_HACKING);
        }
        return Scaled(120, 255, 120);
    }
    if (pDrone->Rebuilding()) return Scaled(255, 100, 100);
    return Scaled(150, 150, 150);
}

std::string DroneBox::GenerateTooltip()
{
    if (!pDrone) return "";
    const std::string description = pDrone->blueprint ? pDrone->blueprint->desc.description.GetText() : "";
    // Rebuilding is tested first, so the deployed and power states are not mentioned until it is
    // over.
    if (pDrone->Rebuilding()) return Globals::Library.GetText("rebuilding") + " \n\n" + description;
    const char *state = !pDrone->GetDeployed() ? "undeployed"
                        : pDrone->GetPowered() ? "powered_deployed"
                                               : "unpowered_deployed";
    return description + " \n\n" + Globals::Library.GetText(state);
}

void DroneBox::RenderBox(bool dragging, bool flashPowerBox)
{
    if (pDrone && pDrone->Rebuilding()) {
        const int h = RebuildOverlayHeight(pDrone->GetRebuildProgress(), BOX_FULL_HEIGHT);
        // The top edge is the full height less h, so the bar grows upward from the bottom. It is
        // drawn before the base box and lies beneath it.
        CSurface::GL_DrawRect(0.0f, float(BOX_FULL_HEIGHT - h), float(BOX_WIDTH), float(h),
                              GL_Color(1.0f, 0.0f, 0.0f, 0.25f));
    }
    ArmamentBox::RenderBox(dragging, flashPowerBox);
    if (pDrone && pDrone->GetDeployed()) CSurface::GL_RenderPrimitiveWithColor(droneIcon, StatusColor());
}

void DroneBox::RenderIcon(const Point &p)
{
    ArmamentBox::RenderIcon(p);
    if (pDrone && pDrone->Rebuilding()) {
        const int h = RebuildOverlayHeight(pDrone->GetRebuildProgress(), ICON_HEIGHT);
        CSurface::GL_DrawRect(float(p.x), float(p.y + ICON_HEIGHT - h), float(ICON_WIDTH), float(h),
                              GL_Color(1.0f, 0.0f, 0.0f, 0.5f));
    }
}
