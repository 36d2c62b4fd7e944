#pragma once

#include <condition_variable>
#include <mutex>
#include <vector>

#include "sysdep/misc/ioqueue.h"

// Holds the read queue's thread inside the first step it serves (or, made
// with holding off, the first after hold_first()), so that requests queued
// meanwhile stay unserved until release().  Every step the thread comes to is
// noted, in order.
class QueueHold {
public:
    explicit QueueHold(bool holding = true) : holding_(holding) { ioq_test_set_hook(hook, this); }
    ~QueueHold()
    {
        release();
        ioq_test_set_hook(nullptr, nullptr);
    }
    QueueHold(const QueueHold &) = delete;
    QueueHold &operator=(const QueueHold &) = delete;

    void hold_first()
    {
        std::lock_guard lock(mutex_);
        holding_ = true;
    }

    // Answers the request the thread is being held in.
    int wait_until_held()
    {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [this] { return held_; });
        return held_request_;
    }

    void release()
    {
        std::lock_guard lock(mutex_);
        released_ = true;
        cv_.notify_all();
    }

    // The requests of the steps served so far.
    std::vector<int> served()
    {
        std::lock_guard lock(mutex_);
        return served_;
    }

private:
    static void hook(int request, void *arg)
    {
        auto *self = static_cast<QueueHold *>(arg);
        std::unique_lock lock(self->mutex_);
        self->served_.push_back(request);
        if (self->holding_ && !self->held_) {
            self->held_ = true;
            self->held_request_ = request;
            self->cv_.notify_all();
            self->cv_.wait(lock, [self] { return self->released_; });
        }
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    bool holding_;
    bool held_ = false;
    int held_request_ = 0;
    bool released_ = false;
    std::vector<int> served_;
};
