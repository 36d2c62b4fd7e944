#pragma once

// Lowers one of the process's soft resource limits for the life of the
// object, for tests of what happens when files cannot be opened or grown.

#include <sys/resource.h>

class ResourceLimit {
public:
    ResourceLimit(int resource, rlim_t soft) : resource_(resource)
    {
        getrlimit(resource_, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = soft;
        setrlimit(resource_, &lowered);
    }
    ~ResourceLimit() { setrlimit(resource_, &saved_); }
    ResourceLimit(const ResourceLimit &) = delete;
    ResourceLimit &operator=(const ResourceLimit &) = delete;

private:
    int resource_;
    rlimit saved_{};
};
