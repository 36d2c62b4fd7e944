#pragma once

// The geography of a run: the sector tree, the beacon map of the current
// sector with its events, the pursuing fleet, the boss ship's path and the
// quests placed on beacons; and the modal window through which the player
// chooses jumps and sectors.  Maps are rebuilt from seeds, so the order of
// random draws in generation is part of saved runs.

#include "Gameplay/World/DistressButton.h"
#include "Gameplay/World/EventTemplate.h"
#include "Gameplay/World/LocationEvent.h"
#include "UserInterface/FocusWindow.h"
#include "UserInterface/TextButton.h"
#include "UserInterface/WindowFrame.h"
#include "Utilities/AnimationTracker.h"
#include "Utilities/DrawTypes.h"
#include "Utilities/Globals.h"
#include "Utilities/Point.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/TextLibrary.h"
#include "Utilities/WarningMessage.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class ShipManager;
class Store;

// One beacon of a sector's map.
class Location {
public:
    // Takes one random draw: the icon's flash starts at a random point of
    // its cycle.
    Location();

    // The event's environment; ENV_NONE without event.
    int GetEnvironment() const;
    // Whether a replacement event may be put here.
    bool CanOverride() const;

    Pointf loc = Pointf(-500.0f, -500.0f);
    // Always linked both ways, never to itself.
    std::vector<Location *> connectedLocations;
    // The sector's exit.
    bool beacon = false;
    bool known = false;
    int visited = 0;
    // The pursuing fleet holds it.
    bool dangerZone = false;
    bool newSector = false;
    bool nebula = false;
    bool boss = false;
    // Owned by the event generator.
    LocationEvent *event = nullptr;
    ImageDesc planet;
    ImageDesc space;
    ImageDesc beaconImage;
    GL_Texture *imageId = nullptr;
    bool questLoc = false;
    AnimationTracker flashTracker;
    bool fleetChanging = false;
    std::string planetImage = "NONE";
    std::string spaceImage = "NONE";
};

// One node of the sector tree.
class Sector {
public:
    static constexpr int SECTOR_CIVILIAN = 0;
    static constexpr int SECTOR_HOSTILE = 1;
    static constexpr int SECTOR_NEBULA = 2;
    // The kinds drawn at random.
    static constexpr int SECTOR_TYPES = 3;
    static constexpr int SECTOR_UNKNOWN = 4;

    // The key under which descriptions of a kind are looked up.
    static std::string TypeToString(int type);

    int type = SECTOR_CIVILIAN;
    bool visited = false;
    bool reachable = false;
    // Sectors of the next column; links go forward only.
    std::vector<Sector *> neighbors;
    Point location = Point(0, 0);
    int level = 0;
    SectorDescription description;
};

class StarMap : public FocusWindow {
public:
    // One nebula cloud of the current map; the map owns its primitive.
    struct NebulaInfo {
        GL_Primitive *primitive = nullptr;
        int x = 0;
        int y = 0;
        int w = 0;
        int h = 0;
    };

    static constexpr int START_SIZE_X = 6;
    static constexpr int START_SIZE_Y = 4;
    static constexpr int STAR_GRID_SIZE = 110;
    static constexpr int DANGER_ZONE_RADIUS = 767;
    static constexpr int DANGER_ZONE_START = -959;
    static constexpr int DANGER_ZONE_MOVE = 64;
    // Beacons closer than this (squared) to the fleet's centre are inside it.
    static constexpr int DANGER_ZONE_RADIUS_SQ = DANGER_ZONE_RADIUS * DANGER_ZONE_RADIUS;
    // Beacons of neighbouring tiles this close are linked.
    static constexpr float MAX_LINK_DISTANCE = 165.0f;

    StarMap();
    ~StarMap() override;
    StarMap(const StarMap &) = delete;
    StarMap &operator=(const StarMap &) = delete;

    // --- Model: queries and life cycle ---
    bool LocationsConnected(Location *loc, Location *loc2);
    Point PointToGrid(float x, float y);
    bool LocationHasBoss(Location *loc);
    bool LocationHasStore(Location *loc);
    bool LocationHasShip(Location *loc);
    // Index in `sectors` of the sector nearest to a screen point, strictly
    // closer than maxDist; -1 for none.
    int GetSelectedSector(int mX, int mY, int maxDist);
    bool NeighboringSector(int potentialSector);
    int GetRandomSectorChoice();
    // The current beacon is the exit; false without a current beacon.
    bool AtBeacon();
    void SetBossStage(int val);
    void ModifyPursuit(int amount);
    void InitStatistics() {}
    void PrintStatistics() {}
    void AnalyzeMap() {}
    // Frees the beacons (not their events) and the loaded stores.
    void DeleteMap();

    // --- Sector tree ---
    void GenerateSectorMap();
    void AddSectorColumn();
    void PushSectorColumn();
    // From fakeCurrent, or from the current sector when null.
    void UpdateSectorMap(Sector *fakeCurrent);
    void ReachSector(Sector *sector);
    void SelectNewSector(int choice);
    void StartSecretSector();
    TextString GetPotentialSectorChoiceName();
    void AdvanceWorldLevel();

    // --- Beacon map generation ---
    Location *NewGame(bool tutorial);
    Location *GenerateMap(bool bTutorial, bool useOldSeed);
    void PopulateGrid(Point grid);
    void ConnectLocations(Point grid1, Point grid2);
    void AddConnections(Location *loc);
    bool MapConnected();
    std::vector<Location *> Dijkstra(Location *start, Location *finish, bool include_unknown);
    // Removes from the queue and returns the beacon of least distance; the
    // later one wins a tie, a beacon without distance counts 0.
    Location *PopClosestLoc(std::vector<Location *> &locs, const std::map<Location *, int> &distances);
    void GenerateEvents(bool bTutorial);
    void GenerateNebulas(std::vector<std::string> names);
    bool AddQuest(const std::string &name, bool force);

    // --- Travel, pursuing fleet and boss path ---
    Location *GetNewLocation();
    void TravelToLocation(Location *loc);
    Location *GetWaitLocation();
    bool StartBeacon();
    void ForceExitBeacon();
    // The fleet's step, 0 once its centre is at 60 or more.
    int GetNextDangerMove();
    // The fleet's step whatever the centre's position.
    int GetNextDangerMoveUncapped();
    // One advance on a jump, or one frame of the animated advance of a wait.
    void UpdateDangerZone();
    void TurnIntoFleetLocation(Location *location);
    void UpdateBoss();
    void ReverseBossPath();
    void ForceBossJump();
    void ClearBoss();
    bool CheckGameOver();

    // --- Save block ---
    void SaveGame(int fd);
    Location *LoadGame(int fd);

    // --- Window ---
    void SetOpen(bool open) override;
    void Open() override;
    void Close() override;
    void SetPosition(Point pos) override;
    void OnLoop() override;
    void OnRender() override;
    void MouseMove(int x, int y) override;
    void MouseClick(int x, int y) override;
    void OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY) override;
    bool KeyDown(SDLKey key) override;
    void OnLanguageChange();
    void InitMapTitle();
    void InitBossMessageBox();
    void RenderSectorMap();
    void RenderSectorName(Sector *sector, GL_Color color);
    void RenderLabels();
    // The colour in 0-255 components.
    void DrawConnection(Pointf from, Pointf to, GL_Color color);
    TextString GetLocationText(const Location *loc);
    void RenderLeftInsetButton(float rightX, float y, bool isWait);

    // --- Distress signal and out of fuel ---
    void InitNoFuelText();
    void RenderDistressButtons();
    // seed -1 draws a new seed and hands a wait over; forceEscape "NONE"
    // means no escape event.
    void SetupNoFuel(int seed, const std::string &forceEscape);

    // Fields, in declaration order; window fields sit among the model's.
    std::vector<Location *> locations;
    std::map<Point, std::vector<Location *>> locations_grid;
    std::vector<Location *> temp_path;
    Location *currentLoc = nullptr;
    Location *potentialLoc = nullptr;
    Location *hoverLoc = nullptr;
    // The window's own origin, not FocusWindow's.
    Point position = Point(200, 50);
    int iPopulatedTiles = 0;
    int iLocationCount = 0;
    int iEmptyTiles = 0;
    // Window origin to beacon coordinates.
    Pointf translation = Pointf(45.0f, 40.0f);
    // Width the interface gives the map's drawing.
    float visual_size = 0.0f;
    bool bInitializedDisplay = false;
    // Fleet centre.
    Point dangerZone = Point(0, 0);
    float dangerZoneRadius = 767.0f;
    // Player ship icon, boss icon; degrees.
    float shipRotation[2] = {0.0f, 0.0f};
    TextButton endButton;
    TextButton waitButton;
    DistressButton distressButton;
    TextButton jumpButton;
    bool readyToTravel = false;
    int worldLevel = 0;
    bool bMapRevealed = false;
    // Negative: holds the fleet for that many advances; positive: doubles
    // its step for that many.
    int pursuitDelay = 0;

    // Drawing assets (null until the window builds them).
    int sectorNameFont = 14;
    WindowFrame *mapBorder = nullptr;
    GL_Primitive *mapBorderTitle = nullptr;
    GL_Primitive *mapBorderTitleMask = nullptr;
    GL_Primitive *mapBorderSector = nullptr;
    GL_Primitive *mapInsetTextMiddle = nullptr;
    GL_Primitive *mapInsetTextRight = nullptr;
    GL_Primitive *mapInsetTextJump = nullptr;
    GL_Texture *mapInsetWaitDistress = nullptr;
    GL_Primitive *redLight = nullptr;
    GL_Primitive *fuelMessage = nullptr;
    GL_Primitive *waitingMessage = nullptr;
    GL_Primitive *unexplored = nullptr;
    GL_Primitive *explored = nullptr;
    GL_Primitive *danger = nullptr;
    GL_Primitive *warning = nullptr;
    GL_Primitive *yellow_warning = nullptr;
    GL_Primitive *warning_circle = nullptr;
    GL_Primitive *nebula_circle = nullptr;
    GL_Primitive *boxGreen[3] = {nullptr, nullptr, nullptr};
    GL_Primitive *boxPurple[3] = {nullptr, nullptr, nullptr};
    GL_Primitive *boxWhite[3] = {nullptr, nullptr, nullptr};
    GL_Primitive *ship = nullptr;
    GL_Primitive *shipNoFuel = nullptr;
    GL_Primitive *bossShip = nullptr;
    GL_Primitive *dangerZoneEdge = nullptr;
    GL_Texture *dangerZoneTile = nullptr;
    GL_Primitive *dangerZoneAdvance = nullptr;
    GL_Primitive *targetBox = nullptr;
    GL_Primitive *sectorTargetBox_green = nullptr;
    GL_Primitive *sectorTargetBox_yellow = nullptr;
    // 1 s, looping.
    AnimationTracker targetBoxTimer = AnimationTracker(1.0f, true);
    TextButton closeButton;
    WindowFrame *descBox = nullptr;
    GL_Primitive *shadow = nullptr;
    GL_Primitive *warning_shadow = nullptr;
    GL_Primitive *fuelOverlay = nullptr;
    GL_Primitive *dangerFlash = nullptr;
    GL_Primitive *mapsBottom[3] = {nullptr, nullptr, nullptr};
    GL_Texture *dottedLine = nullptr;
    GL_Texture *cross = nullptr;
    GL_Primitive *boss_jumps_box = nullptr;

    std::vector<ImageDesc> smallNebula;
    std::vector<ImageDesc> largeNebula;
    std::vector<NebulaInfo> currentNebulas;
    ShipManager *shipManager = nullptr;
    bool outOfFuel = false;
    // The fleet's animated advance during a wait: 2 s, not looping.
    AnimationTracker waiting = AnimationTracker(2.0f, false);
    int dangerWaitStart = 0;
    // 1 s, looping.
    AnimationTracker distressAnim = AnimationTracker(1.0f, true);
    bool bTutorialGenerated = false;
    std::vector<std::string> delayedQuests;
    // Owned.
    std::vector<Sector *> sectors;
    Sector *currentSector = nullptr;
    // Outside the tree; owned.
    Sector *secretSector = nullptr;
    bool bChoosingNewSector = false;
    bool bSecretSector = false;
    // Choosing it means leaving for the next sector.
    Location dummyNewSector;
    int bossLoc = 0;
    int arrivedAtBase = 0;
    bool reversedPath = false;
    bool bossJumping = false;
    std::vector<Location *> boss_path;
    bool bossLevel = false;
    bool boss_wait = false;
    Pointf bossPosition = Pointf(0.0f, 0.0f);
    std::string forceSectorChoice;
    bool bEnemyShip = false;
    bool bNebulaMap = false;
    bool bInfiniteMode = false;
    std::vector<Sector *> lastSectors;
    TextButton closeSectorButton;
    int sectorMapSeed = 0;
    int currentSectorSeed = 0;
    int fuelEventSeed = -1;
    std::string lastEscapeEvent;
    bool waitedLast = false;
    // Stores made for a loaded run; owned.
    std::vector<Store *> storeTrash;
    // Event name, index in `locations`.
    std::vector<std::pair<std::string, int>> addedQuests;
    int bossStage = 0;
    TextString bossMessage = TextString("pc_boss");
    WarningMessage bossJumpingWarning;
    bool crystalAlienFound = false;
    std::map<Location *, bool> foundMap;

    Point sectorMapOffset = Point(0, 0);
    int potentialSectorChoice = -1;
    int finalSectorChoice = -1;
    // One per neighbour of the current sector, in their order.
    std::vector<Globals::Rect> sectorHitBoxes;

    // Whether a run outside the tutorial was started since the program
    // started; the first-run tip is offered before that only.
    static bool runStartedSinceLaunch;

private:
    // Builds the nebula image lists and the window's parts; the destructor
    // frees the window's parts with DestroyWindow.
    void InitWindow();
    void DestroyWindow();
    void DestroyNebulas();
    // Deletes the stores of `storeTrash` and empties it.
    void ClearStoreTrash();
    // A new sector, not yet listed in `sectors`.
    Sector *NewSector(int type, Point location, int level);
    // A new sector of the next column of `lastSectors`: its kind is drawn.
    Sector *NewColumnSector(Point location, int level);
    LocationEvent *MakeEvent(const std::string &name, int level);

};
