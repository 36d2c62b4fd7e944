#pragma once

// The game's one gateway to the content package: images (plain and atlas
// rectangles) in a name-keyed cache with per-language overrides, whole data
// files, the font table, the start-up preload behind its loading bar, and the
// ship image sets that can be swapped in and out.

#include "Utilities/DrawTypes.h"
#include "Utilities/freetype.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct PackageModuleInfo;
struct ResourceManager;

// The game's font ids; the plain numbers 5, 9, 10, 11, 12, 13, 14, 16, 18,
// 20 and 24 name the main text faces by size.
enum FontId {
    FONT_NUM = 0,
    FONT_HL1 = 51,
    FONT_HL1_2X = 52,
    FONT_HL1_3X = 53,
    FONT_HL1_2X_SHORT = 59,
    FONT_HL2 = 61,
    FONT_HL2_2X = 62,
    FONT_HL2_3X = 63,
    FONT_HL2_4X = 64,
    FONT_JA_MISAKI = 100,
    FONT_JA_MPLUS_10 = 101,
    FONT_JA_MPLUS_12 = 102,
    FONT_JA_DOTGOTHIC_24 = 103,
    FONT_JA_DOTGOTHIC_32 = 104,
    FONT_JA_DOTGOTHIC_16_OUTLINE = 105,
    FONT_JA_DOTGOTHIC_24_OUTLINE = 106,
    FONT_JA_DOTGOTHIC_32_OUTLINE = 107,
    FONT_ZH_HANS = 108,
    FONT_ZH_HANS_OUTLINE = 109,
};

// The description kept for every image record made by ResourceControl.
struct ImageDesc {
    GL_Texture *tex = nullptr;
    int resId = 0;  // engine resource holding the texture; 0 for an atlas rectangle
    int w = 0;
    int h = 0;
    int x = 0;
    int y = 0;
    int rot = 0;

    ImageDesc() = default;
    ImageDesc(GL_Texture *tex, int w, int h) : tex(tex), w(w), h(h) {}
};

class ResourceControl {
public:
    enum ImageSwappingMode {
        SWAP_NONE = 0,
        SWAP_SHIP_SETS = 1,
        SWAP_DYNAMIC_SHIPS = 2,
    };

    struct LogicalTexInfo {
        std::string physName;  // atlas page name without extension
        int x = 0;
        int y = 0;
        int w = 0;
        int h = 0;
    };

    struct DynamicImageInfo {
        std::string name;
        int resid = 0;

        explicit DynamicImageInfo(const std::string &name) : name(name) {}
    };

    static ResourceControl GlobalResources;

    // No engine call here: the instance outlives the engine.
    ResourceControl();
    ~ResourceControl();
    ResourceControl(const ResourceControl &) = delete;
    ResourceControl &operator=(const ResourceControl &) = delete;

    /*------------------------------ Set-up ------------------------------*/

    // Opens the package; on failure it logs and every lookup answers missing.
    void OnInit(ImageSwappingMode mode);
    void OnCleanup();
    void OnLanguageChange() {}
    void SetRenderParams(int width, int height, int x, int y);
    void SetRenderParams(int width, int height, int x, int y, GL_FrameBuffer *fb, int fbX, int fbY, int fbW,
                         int fbH);

    /*------------------------------ Images ------------------------------*/

    // The image "img/" + name, the current language's copy first, else the
    // fallback image "nullResource.png" (null when that is missing too).
    GL_Texture *GetImageId(const std::string &name);
    // Loads one image now; it is described but not entered in the cache.
    GL_Texture *LoadImage(const std::string &name);
    // Enters the finished texture load `resId` under name; false when it has no texture.
    bool BindImage(const std::string &name, int resId);
    // Releases the texture; the record stays a valid (textureless) object.
    void UnloadImage(const std::string &name);
    void EnsureImageLoaded(const std::string &name);
    bool ImageExists(const std::string &name);
    GL_Texture *LoadImageFromResourceFile(const std::string &name, const std::string &prefix);
    ImageDesc GetImageData(GL_Texture *tex);
    void ClearDynamicImages();
    void ParseAtlas(const char *text, int length, const std::string &pageName);
    void BindAtlases();
    bool ShipGlow() { return true; }

    void RenderImage(GL_Texture *tex, int x, int y, int rotation, GL_Color color, float alpha, bool mirror);
    void RenderImage(const std::string &name, int x, int y, int rotation, GL_Color color, float alpha,
                     bool mirror);
    // The primitive RenderImage would draw (caller owns it), null for no image.
    GL_Primitive *CreateImagePrimitive(GL_Texture *tex, int x, int y, int rotation, GL_Color color,
                                       float alpha, bool mirror);
    GL_Primitive *CreateImagePrimitive(const std::string &name, int x, int y, int rotation, GL_Color color,
                                       float alpha, bool mirror);

    /*---------------------------- Data files ----------------------------*/

    // The whole package entry as a new zero-terminated array (release with
    // delete[]), or null when it cannot be read.
    char *LoadFile(const std::string &fileName);
    // The same, with the byte count (terminator not counted); `unused` is ignored.
    char *LoadFromResourceFile(const std::string &fileName, int &size, const std::string &unused);

    /*----------------------- Preload and loading bar --------------------*/

    // Loads every image, atlas, sound, music track and font of the package;
    // false when a quit was asked for meanwhile.
    bool PreloadResources(bool preloadPlayerShips);
    // Reloads the text library from every "data/text…xml" document.
    void LoadText();
    void RenderLoadingBar(float initialProgress, float finalProgress);
    void RenderLoadingBarFrame(float initialProgress, float finalProgress);

    /*------------------------------- Fonts ------------------------------*/

    void PreloadFont(const char *data, int size, const std::string &name);
    // The font to draw `size` with in the current language.  Answers are
    // copies, so two held at once stay distinct.
    freetype::font_data GetFontData(int size, bool ignoreLanguage = false);
    freetype::font_data GetJapaneseFont(int size);
    freetype::font_data GetChineseFont(int size);

    /*----------------------------- Ship sets ----------------------------*/

    GL_Texture *GetShipImageId(const std::string &name);
    void LoadShipList(const std::vector<std::string> &names, bool displayLoadingBar);
    void LoadPlayerShips();
    void LoadEnemyShips(const std::string &playerShip);
    void LoadShipsStart(const std::vector<std::string> &names, bool clear);
    void LoadShipsFinish();

    /*------------------------------- State ------------------------------*/

    std::unordered_map<std::string, GL_Texture *> images;
    std::unordered_map<int, freetype::font_data> fonts;
    std::unordered_map<GL_Texture *, ImageDesc> imageData;
    std::pair<int, int> preLoadProgress{0, 200};
    std::string nextImageLoaded;
    ImageSwappingMode imageSwappingMode = SWAP_NONE;
    std::vector<std::string> playerShipImages;
    std::vector<std::string> hangarShipImages;
    std::vector<std::string> enemyShipImages;
    std::vector<DynamicImageInfo> dynamicImages;
    int dynamicLoadMark = 0;
    std::unordered_map<std::string, LogicalTexInfo> atlasData;
    ResourceManager *resmgr = nullptr;
    PackageModuleInfo *package = nullptr;
    GL_Texture *loading_box = nullptr;
    GL_Texture *loading_bar = nullptr;
    int screenWidth = 1280;
    int screenHeight = 720;
    int renderPointX = 0;
    int renderPointY = 0;
    GL_FrameBuffer *frameBuffer = nullptr;
    int fbViewportX = 0;
    int fbViewportY = 0;
    int fbViewportW = 0;
    int fbViewportH = 0;

    // The package file as a resource name ("host:PATH" for a path of one's own).
    std::string packageName = "zarvel.dat";

private:
    GL_Texture *LookUpImage(const std::string &fullName);
    GL_Texture *MakeRecord(const std::string &name, int resId);
    bool PumpInput();

    // Every record ever made, so each is deleted once at exit.
    std::vector<GL_Texture *> records;
};

// Whether a full image name ("img/ship/…") belongs to the player ship of that
// image base name.
bool MatchPlayerShipName(const std::string &image, const std::string &playerShip);
