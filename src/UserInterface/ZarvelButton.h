#pragma once

#include "UserInterface/TextButton.h"
#include "Utilities/DrawTypes.h"
#include "Utilities/Point.h"

#include <string>

class ShipManager;
class WarningMessage;

// The jump button at the top of the in-game screen.  While the jump drive
// charges it shows a filling bar; once charged it is a button that reports a
// click when the engines and piloting work.  Below it a panel slides out while
// either system is out of action, and a callout warns of destroyed engines.
// The command interface places it, links the ship, sets it active and sets
// the out-of-fuel and boss-fight flags every frame; it only reads the ship.
class ZarvelButton : public TextButton {
public:
    ZarvelButton();
    ~ZarvelButton() override;
    ZarvelButton(const ZarvelButton &) = delete;
    ZarvelButton &operator=(const ZarvelButton &) = delete;

    // Sets up the button, its images and the callout around p.
    void OnInit(Point p);
    void OnRender() override;
    void MouseMove(int mX, int mY, bool silent) override;
    // True, clearing the hover, when the hovered active button is charged and
    // the engines and piloting function; the coordinates are not read.
    bool MouseClick(int mX, int mY);
    // Slides the panel toward hidden while both work, out otherwise, and
    // draws it where it shows outside the button's shape.
    void RenderPullout(bool engines, bool pilot);
    // Empty when piloting functions.
    std::string GetPilotTooltip();
    // Empty when the engines function.
    std::string GetEngineTooltip();
    bool OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY) override;

    // What OnRender shows: the charge bar (unlit while the engines or
    // piloting are out or hacked), the grey or out-of-fuel red button that
    // cannot jump, or the ready button.
    enum class Look { Charging, ChargingUnlit, NotReady, OutOfFuel, Ready };
    Look CurrentLook() const;

    // Upper bound of the blink level.
    static constexpr float blink_speed = 0.75f;

    bool ready = false;
    float zarvel_blink = 0.0f;
    float zarvel_blink_dx = 1.0f;
    // -40 hidden behind the button, 0 fully out.
    float pullout = 0.0f;
    ShipManager *ship = nullptr;
    GL_Primitive *baseImage = nullptr;
    GL_Primitive *baseImageRed = nullptr;
    GL_Primitive *pulloutBase = nullptr;
    GL_Primitive *pulloutBaseRed = nullptr;
    GL_Primitive *pilotOn = nullptr;
    GL_Primitive *pilotOff1 = nullptr;
    GL_Primitive *pilotOff2 = nullptr;
    GL_Primitive *enginesOn = nullptr;
    GL_Primitive *enginesOff1 = nullptr;
    GL_Primitive *enginesOff2 = nullptr;
    // Owned by the resource layer.
    GL_Texture *Zarvel_loadingbars = nullptr;
    GL_Texture *Zarvel_loadingbars_off = nullptr;
    GL_Primitive *loadingBars = nullptr;
    GL_Primitive *loadingBarsOff = nullptr;
    int lastBarsWidth = -1;
    // A WarningWithLines; owned.
    WarningMessage *enginesDown = nullptr;
    bool bOutOfFuel = false;
    bool bBossFight = false;
    bool bHoverRaw = false;
    bool bHoverPilot = false;
    bool bHoverEngine = false;

private:
    bool Charged() const;
    // Functioning and hacked below level 2.
    bool SystemOk(int systemId) const;
    // Functioning, hack level aside.
    bool SystemsWork() const;
    // The engines callout is showing in its visible phase.
    bool EnginesDownLit() const;
    void SetPulseColor();
    void SetButtonColors(GL_Color inactive, GL_Color activeAndSelected);
    void UpdateIndicatorHover(int mX, int mY);
};
