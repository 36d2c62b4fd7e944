#pragma once

// A file that cannot be opened, for the life of the object: its permissions
// cleared, and, for a test run as root, the right to pass over them dropped
// from this thread.  Taking every file descriptor (RLIMIT_NOFILE 0) would
// make opens fail too, but it blinds UndefinedBehaviorSanitizer, which reads
// memory through a pipe when it first checks an object's dynamic type and
// then reports any such object as having an invalid vptr.

#include <filesystem>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class UnreadableFile {
public:
    explicit UnreadableFile(std::filesystem::path path) : path_(std::move(path))
    {
        std::error_code ec;
        saved_ = std::filesystem::status(path_, ec).permissions();
        std::filesystem::permissions(path_, std::filesystem::perms::none, ec);
        header_ = {_LINUX_CAPABILITY_VERSION_3, 0};
        if (syscall(SYS_capget, &header_, rights_) != 0) return;
        __user_cap_data_struct lowered[2] = {rights_[0], rights_[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        dropped_ = syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~UnreadableFile()
    {
        if (dropped_) syscall(SYS_capset, &header_, rights_);
        std::error_code ec;
        std::filesystem::permissions(path_, saved_, ec);
    }
    UnreadableFile(const UnreadableFile &) = delete;
    UnreadableFile &operator=(const UnreadableFile &) = delete;

private:
    std::filesystem::path path_;
    std::filesystem::perms saved_ = std::filesystem::perms::none;
    __user_cap_header_struct header_{};
    __user_cap_data_struct rights_[2]{};
    bool dropped_ = false;
};
