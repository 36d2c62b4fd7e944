#pragma once

#include "Gameplay/World/Blueprint.h"
#include "Utilities/DrawTypes.h"
#include "Utilities/Point.h"

#include <string>

class ShipSystem;
class WindowFrame;

// The framed description panel shown beside the thing under the mouse: a
// weapon, drone, item, augment or crew blueprint, a ship system with its
// table of levels, costs and power bars, or a free title and text.  All of
// it is drawn relative to `location`, which the owner sets.  Frame geometry
// is built by the setters, never while drawing.
class InfoBox {
public:
    enum ExpandDir { EXPAND_UP = -1, EXPAND_NONE = 0, EXPAND_DOWN = 1 };

    InfoBox();
    ~InfoBox();
    InfoBox(const InfoBox &) = delete;
    InfoBox &operator=(const InfoBox &) = delete;

    // status: 0 no tip frame, 1 the drag tip, 2 the blueprint's own tip.
    void SetBlueprint(const WeaponBlueprint *bp, int status, bool hasWeaponSystem, int yShift);
    void SetBlueprint(const DroneBlueprint *bp, int status, bool hasDroneSystem, int yShift);
    void SetBlueprint(const ItemBlueprint *bp);
    void SetBlueprint(const AugmentBlueprint *bp);
    void SetBlueprint(const CrewBlueprint *bp, int yShift, bool detailedCrew);

    // systemId -1 shows no system; forceSystemWidth below 1 lets the box
    // measure its details panel.
    void SetSystem(int systemId, int maxPower, int currentLevel, int upgrade, int yShift, int forceSystemWidth);
    void SetSystem(const ShipSystem *system, int upgrade, int yShift, int forceSystemWidth);

    // width is the primary frame's width argument, height its full height;
    // -1 for the defaults.
    void SetDescription(const Description &desc, int width, int height, ExpandDir expandDir);
    void SetText(const std::string &title, const std::string &text, int width, int height, ExpandDir expandDir);

    void SetWarning(const std::string &text) { warning = text; }
    // The drone blueprint a drone-control system comes with.
    void AddDroneIcon(const std::string &icon) { droneBlueprint = icon; }

    void Clear();
    bool IsEmpty() const;

    // The primary frame height the current texts need.
    int CalcBoxHeight() const;
    static int CalcCenterCountForSystem(int systemId, int maxPower);
    static int CalcWidthForSystem(int systemId, int maxPower);

    void CreateTipBox();
    void CreateCustomWindow(bool primary, int height, int width);
    void ClearCustomBoxes();

    void OnRender();

    Point location{0, 0};
    const SystemBlueprint *blueprint = nullptr;
    Description desc;
    int tempUpgrade = 0;
    int powerLevel = 0;
    int maxPower = 0;
    int systemId = -1;
    int systemWidth = 0;
    int yShift = 0;
    Point descBoxSize{0, 0};
    const CrewBlueprint *pCrewBlueprint = nullptr;
    std::string warning;
    bool bDetailed = false;
    std::string additionalTip;
    std::string additionalWarning;
    WindowFrame *primaryBox = nullptr;
    int primaryBoxOffset = 67;
    WindowFrame *secondaryBox = nullptr;
    std::string droneBlueprint;

    // The details panel's pieces, looked up once and kept; ResourceControl
    // owns them.
    static GL_Texture *detailsBoxLeft;
    static GL_Texture *detailsBoxCenter;
    static GL_Texture *detailsBoxRight;
    static GL_Texture *scrapIcon;
    static const GL_Color detailsBarOn;
    static const GL_Color detailsBarOff;

    static constexpr int descriptionFont = 10;

private:
    // Resets to no system: what Clear and a null system share.
    void ResetSystem();
    void RebuildPrimary(int width, int height);
    // What every blueprint setter does first: the texts and a primary frame
    // 305 wide (323 as built) and `height` high.
    void ShowBlueprint(const Description &shown, int height);
    // The text setters' shared part: size, growth and the primary frame.
    void LayOutText(int textWidth, int frameWidth, int height, ExpandDir expandDir);
    void RenderDetails(int x0, int y0);
    void RenderPrimary(int x0, int y0);
    void RenderSecondary(int x0, int y0);
    static void LoadImages();
};
