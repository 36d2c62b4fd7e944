// The ship screens until they exist: a store holds no stock, so its block in
// the run save is empty both ways; the equipment window has room unless a
// test says otherwise, and keeps no cargo.
#include "UserInterface/Equipment.h"
#include "UserInterface/Store.h"
#include "pending_screens.h"

std::set<int> pendingFullEquipment;

Store::Store() {}
void Store::SaveStore(int fd) {}
void Store::LoadStore(int fd, int worldLevel) {}
void Store::SetWorldLevel(int level) {}

bool Equipment::IsCompletelyFull(int kind) { return pendingFullEquipment.count(kind) != 0; }
void Equipment::AddToCargo(const std::string &name) {}
