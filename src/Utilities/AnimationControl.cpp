/*
 * Turns XML animation definitions into named sheets, animations and weapon animations, and hands
 * out copies of the latter two. ImportAnimations loads a document and passes its text to
 * ReadAnimations, which walks the root's children in document order and stores each usable element
 * in one of three maps. Order matters: an animation takes its image and frame size from the sheet
 * map as it stands at that moment, and a weapon's boost comes from the animations already stored.
 * An element lacking a required part is logged and skipped, and reading goes on with the next one.
 */
#include "Utilities/AnimationControl.h"

#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/XmlDocument.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <cstdlib>
#include <vector>

AnimationControl AnimationControl::Animations;

namespace {

using Node = rapidxml::xml_node<char>;

// The leading decimal integer of a text (after blanks, with an optional
// sign), 0 without digits; values beyond the int range stop at its ends.
int LeadingInt(const char *text, size_t size)
{
    size_t i = 0;
    while (i < size && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) i++;
    bool negative = false;
    if (i < size && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    // Digits stop at the first other character, so " -12px" gives -12 and "px" gives 0.
    for (; i < size && text[i] >= '0' && text[i] <= '9'; i++) {
        value = value * 10 + (text[i] - '0');
        // Clamping after each digit keeps value from overflowing however long the number is. The
        // limit is one above the largest int, so that "-2147483648" still comes out exactly.
        if (value > INT64_C(2147483648)) value = INT64_C(2147483648);
    }
    if (negative) value = -value;
    if (value > 2147483647) value = 2147483647;
    return static_cast<int>(value);
}

float ReadFloat(const char *text, size_t size)
{
    // The XML text comes as pointer and size, while strtof needs a terminating zero, hence the
    // copy. Text without a number gives 0.
    const std::string copy(text, size);
    return std::strtof(copy.c_str(), nullptr);
}

// Reads the attributes and children an element needs; the first one missing
// is remembered for the message that skips the element.
class ElementReader {
public:
    explicit ElementReader(const Node *element) : element(element) {}

    const Node *Child(const char *name)
    {
        const Node *c = element->first_node(name);
        if (!c && missing.empty()) missing = std::string("<") + name + ">";
        return c;
    }
    std::string Text(const Node *n) const { return n ? std::string(n->value(), n->value_size()) : std::string(); }
    int Int(const Node *n) const { return n ? LeadingInt(n->value(), n->value_size()) : 0; }
    float Float(const Node *n) const { return n ? ReadFloat(n->value(), n->value_size()) : 0.0f; }
    // A null element gives 0 and records nothing, because the Child call that returned null has
    // already noted it. Without <desc>, the message therefore names <desc> and not its length.
    int IntAttr(const Node *n, const char *name)
    {
        const rapidxml::xml_attribute<char> *a = n ? n->first_attribute(name) : nullptr;
        if (!a) {
            if (n && missing.empty()) missing = std::string("\"") + name + "\" of <" + n->name() + ">";
            return 0;
        }
        return LeadingInt(a->value(), a->value_size());
    }

    const Node *element;
    std::string missing;
};

}  // namespace

void AnimationControl::ImportAnimations(const std::string &fileName)
{
    std::vector<char> text;
    if (!LoadDataDocument(fileName, text)) {
        zarvel_log("Could not load %s: no animations read from it\n", fileName.c_str());
        return;
    }
    ReadAnimations(std::string(text.data()), fileName);
}

void AnimationControl::ReadAnimations(const std::string &text, const std::string &fileName)
{
    const std::string prepared = PrepareDataDocument(text, fileName);
    // rapidxml parses in place and its nodes point into this buffer, so it must be writable, end
    // in a zero and outlive doc.
    std::vector<char> buffer(prepared.begin(), prepared.end());
    buffer.push_back('\0');
    rapidxml::xml_document<char> doc;
    ParseDataDocument(doc, buffer.data(), fileName);
    const Node *root = GetDataDocumentRoot(doc, fileName);
    if (!root) return;

    for (const Node *node = root->first_node(); node; node = node->next_sibling()) {
        // Comments and other non-element nodes are passed over silently; only unknown elements are
        // logged.
        if (node->type() != rapidxml::node_element) continue;
        const std::string kind(node->name(), node->name_size());
        if (kind != "animSheet" && kind != "anim" && kind != "weaponAnim") {
            zarvel_log("Unrecognized node in %s\n", fileName.c_str());
            continue;
        }
        ElementReader r(node);
        const rapidxml::xml_attribute<char> *nameAttr = node->first_attribute("name");
        // Set before the other reads, so a missing name is the part reported even if more is
        // missing.
        if (!nameAttr) r.missing = "\"name\"";
        const std::string name = nameAttr ? std::string(nameAttr->value(), nameAttr->value_size()) : "";

        if (kind == "animSheet") {
            AnimationSheet sheet;
            sheet.w = r.IntAttr(node, "w");
            sheet.h = r.IntAttr(node, "h");
            sheet.frameHeight = r.IntAttr(node, "fh");
            sheet.frameWidth = r.IntAttr(node, "fw");
            // Checked before the map is touched, so an incomplete sheet leaves an earlier one of
            // the same name in place.
            if (!r.missing.empty()) {
                zarvel_log("Skipping <%s name=\"%s\"> in %s: it has no %s\n", kind.c_str(), name.c_str(),
                           fileName.c_str(), r.missing.c_str());
                continue;
            }
            sheet.imageId = ResourceControl::GlobalResources.GetImageId(r.Text(node));
            animSheets[name] = sheet;
            continue;
        }

        // All required parts are read first and checked together below. Reads through a null node
        // give 0, so no test is needed in between.
        const Node *sheetNode = r.Child("sheet");
        const Node *desc = r.Child("desc");
        const int length = r.IntAttr(desc, "length");
        const int x = r.IntAttr(desc, "x");
        const int y = r.IntAttr(desc, "y");
        const Node *time = nullptr;
        const Node *charged = nullptr, *fire = nullptr, *firePoint = nullptr, *mountPoint = nullptr;
        Point firePos, mountPos;
        if (kind == "anim") {
            time = r.Child("time");
        } else {
            charged = r.Child("chargedFrame");
            fire = r.Child("fireFrame");
            mountPoint = r.Child("mountPoint");
            firePoint = r.Child("firePoint");
            mountPos = Point(r.IntAttr(mountPoint, "x"), r.IntAttr(mountPoint, "y"));
            firePos = Point(r.IntAttr(firePoint, "x"), r.IntAttr(firePoint, "y"));
        }
        // Beyond this check the required nodes for this kind are non-null, which the direct use of
        // firePoint further down relies on.
        if (!r.missing.empty()) {
            zarvel_log("Skipping <%s name=\"%s\"> in %s: it has no %s\n", kind.c_str(), name.c_str(),
                       fileName.c_str(), r.missing.c_str());
            continue;
        }

        // A sheet not defined yet is created empty and stays so for this animation.
        const AnimationSheet &sheet = animSheets[r.Text(sheetNode)];
        AnimationDescriptor d{};
        d.numFrames = length;
        d.imageWidth = sheet.w;
        d.imageHeight = sheet.h;
        // Products past the int range wrap, as 32-bit arithmetic does.
        d.stripStartY = static_cast<int>(static_cast<int64_t>(y) * sheet.frameHeight);
        // The position counts frames, not pixels: x = 3 on a sheet with 32-pixel frames starts the
        // strip at 96. On an empty sheet the product is 0.
        d.stripStartX = static_cast<int>(static_cast<int64_t>(x) * sheet.frameWidth);
        d.frameWidth = sheet.frameWidth;
        d.frameHeight = sheet.frameHeight;

        if (kind == "anim") {
            Animation anim(sheet.imageId, r.Float(time), d, Pointf(0.0f, 0.0f));
            anim.SetAnimationName(name);
            animations.insert_or_assign(name, anim);
            continue;
        }

        WeaponAnimation weapon(sheet.imageId, d, r.Int(charged), r.Int(fire), firePos, mountPos);
        // The charge attribute is optional, so it is read without ElementReader and its absence
        // means 0 instead of a skipped element.
        const rapidxml::xml_attribute<char> *charge = firePoint->first_attribute("charge");
        weapon.iChargeOffset = charge ? LeadingInt(charge->value(), charge->value_size()) : 0;
        // This child and the two after it are optional as well; without them the weapon keeps what
        // its constructor set.
        if (const Node *image = node->first_node("chargeImage")) {
            weapon.SetChargeImage(ResourceControl::GlobalResources.GetImageId(r.Text(image)));
        }
        if (const Node *delay = node->first_node("delayChargeAnim")) weapon.fDelayChargeTime = r.Float(delay);
        // The boost is copied now. A name defined further down gives an empty animation, and
        // "explosion_random" is drawn once here, not at each use of the weapon.
        if (const Node *boost = node->first_node("boost")) weapon.SetBoostAnimation(GetAnimation(r.Text(boost)));
        weapAnimations.insert_or_assign(name, weapon);
    }
}

Animation AnimationControl::GetAnimation(std::string name)
{
    // The remainder is 0, 1 or 2, so the name becomes explosion_big2, explosion_big3 or
    // explosion_big4. These must be defined like other animations, or the lookup gives an empty
    // one.
    if (name == "explosion_random") name = "explosion_big" + std::to_string(Globals::RNG.Get() % 3 + 2);
    auto found = animations.find(name);
    if (found == animations.end()) return Animation();
    return found->second;
}

WeaponAnimation AnimationControl::GetWeapon(const std::string &name)
{
    auto found = weapAnimations.find(name);
    if (found != weapAnimations.end()) return found->second;
    zarvel_log("Error: Could not find weapon %s\n", name.c_str());
    // With no "default" either, the caller still gets a weapon, built with a null texture and zero
    // sizes.
    found = weapAnimations.find("default");
    if (found != weapAnimations.end()) return found->second;
    return WeaponAnimation(nullptr, AnimationDescriptor{}, 0, 0, Point(0, 0), Point(0, 0));
}

// Draws from the stored weapon without copying it. Unlike GetWeapon, an unknown name draws nothing
// and logs nothing.
void AnimationControl::RenderWeaponIcon(const std::string &name)
{
    auto found = weapAnimations.find(name);
    if (found != weapAnimations.end()) found->second.RenderIcon();
}
