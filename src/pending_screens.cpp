// The ship screens until they exist: a store holds no stock, so its block in
// the run save is empty both ways.
#include "UserInterface/Store.h"

Store::Store() {}
void Store::SaveStore(int fd) {}
void Store::LoadStore(int fd, int worldLevel) {}
