// Feeds arbitrary bytes to both ship layout readers: the keyword text file
// and, through the data-document rule, the XML file with the explosion
// pieces it describes.  A document the XML
// parser rejects reaches the fatal hook, which unwinds back here.
#include "Ship/ExplosionAnimation.h"
#include "Ship/ShipLayout.h"
#include "Utilities/XmlDocument.h"

#include <cstdint>
#include <string>
#include <vector>

#include "xml_fuzz.h"

using namespace xmlfuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);

    const ShipLayout::TextLayout text = ShipLayout::ReadLayoutText(bytes, "data/fuzz.txt");
    // Every room kept lies inside the grid, one or two squares a side.
    for (const ShipLayout::RoomEntry &room : text.rooms) {
        require(room.w >= 1 && room.w <= 2 && room.h >= 1 && room.h <= 2);
        require(room.x >= 0 && room.x + room.w <= 40 && room.y >= 0 && room.y + room.h <= 40);
    }
    // Every door kept lies on the grid lines, so its pixels fit an int.
    for (const ShipLayout::DoorEntry &door : text.doors) require(door.x >= 0 && door.x <= 40 && door.y >= 0 && door.y <= 40);
    // The screen shift stays within the screen's size, and the shield ellipse
    // is the unset one or one within the grid's width.
    require(text.horizontalShift >= -1280 && text.horizontalShift <= 1280);
    require(text.verticalShift >= -720 && text.verticalShift <= 720);
    const Globals::Ellipse &e = text.ellipse;
    const bool unset = e.a == 0.0f && e.b == 0.0f && e.center.x == -1 && e.center.y == -1;
    require(unset || (e.a > 0.0f && e.a <= 1400.0f && e.b > 0.0f && e.b <= 1400.0f && e.center.x >= -1400 &&
                      e.center.x <= 1400 && e.center.y >= -1400 && e.center.y <= 1400));
    // The ship refuses only rooms out of id order.
    bool inOrder = true;
    for (size_t i = 0; i < text.rooms.size(); ++i) inOrder = inOrder && text.rooms[i].id == static_cast<int>(i);
    require(ShipLayout::CheckLayout(text, bytes, "data/fuzz.txt") == inOrder);

    SetXmlFatalHook(reject);
    const std::string prepared = PrepareDataDocument(bytes, "data/fuzz.xml");
    std::vector<char> xml(prepared.begin(), prepared.end());
    xml.push_back('\0');
    ShipLayout::XmlLayout layout;
    try {
        if (ShipLayout::ReadLayoutXml(xml.data(), "data/fuzz.xml", layout)) {
            require(layout.hasImage && layout.hasExplosion);
            for (const WeaponMount &m : layout.mounts) require(m.slide >= 0 && m.slide <= 4);
            // Any range, reversed or beyond an int, draws a spin and a motion.
            ExplosionAnimation explosion(1);
            explosion.OnInit(layout.gibs, "fuzz", Point(0, 0));
            require(explosion.movementVector.size() == layout.gibs.size());
        }
    } catch (const RejectedDocument &) {
    }
    SetXmlFatalHook(nullptr);
    return 0;
}
