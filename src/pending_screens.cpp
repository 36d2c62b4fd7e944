// The ship screens until they exist: a store holds no stock, so its block in
// the run save is empty both ways; the equipment window always has room and
// keeps no cargo.
#include "UserInterface/Equipment.h"
#include "UserInterface/Store.h"

Store::Store() {}
void Store::SaveStore(int fd) {}
void Store::LoadStore(int fd, int worldLevel) {}
void Store::SetWorldLevel(int level) {}

bool Equipment::IsCompletelyFull(int kind) { return false; }
void Equipment::AddToCargo(const std::string &name) {}
