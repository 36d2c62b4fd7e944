/*
 * Remembers a variable's earlier value on construction and hands it back on destruction, so nested
 * scopes unwind in reverse order.
 */
#pragma once

#include <cstdlib>
#include <string>

#include "portable.h"

// Sets or unsets an environment variable for one scope, restoring it afterwards.
class ScopedEnv {
  public:
    ScopedEnv(const char *name, const char *value) : name_(name)
    {
        const char *old = std::getenv(name);
        had_old_ = old != nullptr;
        if (old) {
            // Copied before the set below, which may invalidate the pointer getenv returned.
            old_ = old;
        }
        portable::set_env(name, value);
    }
    ~ScopedEnv()
    {
        portable::set_env(name_.c_str(), had_old_ ? old_.c_str() : nullptr);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

  private:
    std::string name_;
    std::string old_;
    // Tells a variable that was absent from one set to an empty string.
    bool had_old_ = false;
};
