#pragma once

#include <map>
#include <string>
#include <vector>

// What one side holds: installed augmentations (at most three copies in all)
// and a count or level per named piece of equipment.  Emptied entries stay
// in their maps at 0; queries never add entries.
class ShipInfo {
public:
    static constexpr int MAX_AUGMENTS = 3;

    int HasAugmentation(const std::string &augId) const;
    void RemoveAugmentation(const std::string &augId);
    bool AddAugmentation(const std::string &augId);
    // The plain count: no blueprint-list test.
    int HasEquipment(const std::string &blueName) const;
    void RemoveEquipment(const std::string &blueName, bool completely);
    void AddEquipment(const std::string &blueName);
    void SetEquipmentLevel(const std::string &blueName, int level);
    // Names repeated by their count, in byte-wise name order.
    std::vector<std::string> GetAugmentationList() const;
    float GetAugmentationValue(const std::string &augId) const;
    int GetAugmentationCount() const { return augCount; }
    void Clear();

    std::map<std::string, int> augList;
    std::map<std::string, int> equipList;
    int augCount = 0;
};

// Base of everything that belongs to one side of a fight.  The side number
// reaches that side's registry entry: entry 1 serves the player (side 0),
// entry 0 every other side.
class ShipObject {
public:
    static std::vector<ShipInfo> shipInfoList;

    explicit ShipObject(int shipId) : iShipId(shipId) {}
    virtual ~ShipObject() = default;

    int GetShipId() const { return iShipId; }
    bool IsPlayerShip() const { return iShipId == 0; }

    int HasAugmentation(std::string augId) const;
    float GetAugmentationValue(std::string augId) const;
    bool AddAugmentation(std::string augId);
    // Replaces the augmentation at `slot` of the list; an index outside the
    // list only adds.
    void AddAugmentation(std::string augId, int slot);
    void RemoveAugmentation(std::string augId);
    int GetAugmentationCount() const;
    std::vector<std::string> GetAugmentationList() const;
    // A blueprint-list name answers 1 when any member is held, else 0.
    int HasEquipment(std::string blueName) const;
    void AddEquipment(std::string blueName);
    void RemoveEquipment(std::string blueName, bool completely);
    void SetEquipmentLevel(std::string blueName, int level);
    void ClearShipInfo();

    int iShipId;

private:
    ShipInfo &Info() const;
};
