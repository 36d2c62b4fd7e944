#pragma once

// The store client's interface: start-up, the signed-in user, statistics and
// achievements, listeners and errors. Every call sets or clears the last error
// (GetError itself only reads it); listeners are called only from inside
// ProcessData, on the caller's thread.
#include <cstdint>

#define VESTREL_API __attribute__((visibility("default")))

namespace vestrel::api {

// What Init needs; the client reads it only during the call and keeps none of it.
struct InitOptions {
    InitOptions(const char *clientID, const char *clientSecret, const char *dataFolder = ".",
                uint32_t reserved0 = 0, uint32_t reserved1 = 0, uint32_t reserved2 = 0,
                uint16_t reserved3 = 0)
        : clientID(clientID), clientSecret(clientSecret), dataFolder(dataFolder), reserved0(reserved0),
          reserved1(reserved1), reserved2(reserved2), reserved3(reserved3)
    {
    }

    const char *clientID;
    const char *clientSecret;
    const char *dataFolder;
    uint32_t reserved0;
    uint32_t reserved1;
    uint32_t reserved2;
    uint16_t reserved3;
};

class IError {
  public:
    virtual ~IError() = default;
    virtual const char *GetMsg() const = 0;
};

enum ListenerType : int {
    USER_STATS_AND_ACHIEVEMENTS_RETRIEVE = 12,
    STATS_AND_ACHIEVEMENTS_STORE = 13,
    ACHIEVEMENT_CHANGE = 14,
};

class IVestrelListener {
  public:
    virtual ~IVestrelListener() = default;
};

template <ListenerType type>
class VestrelTypeAwareListener : public IVestrelListener {
  public:
    static ListenerType GetListenerType() { return type; }
};

// The answer to a statistics request.
class IUserStatsAndAchievementsRetrieveListener
    : public VestrelTypeAwareListener<USER_STATS_AND_ACHIEVEMENTS_RETRIEVE> {
  public:
    virtual void OnRetrieveSuccess(uint64_t userID) = 0;
    virtual void OnRetrieveFailure(uint64_t userID, int reason) = 0;
};

// The outcome of storing statistics and achievements.
class IStatsAndAchievementsStoreListener : public VestrelTypeAwareListener<STATS_AND_ACHIEVEMENTS_STORE> {
  public:
    virtual void OnStoreSuccess() = 0;
    virtual void OnStoreFailure(int reason) = 0;
};

// One achievement whose change was stored.
class IAchievementChangeListener : public VestrelTypeAwareListener<ACHIEVEMENT_CHANGE> {
  public:
    virtual void OnAchievementChanged(const char *name) = 0;
};

class IUser {
  public:
    virtual ~IUser() = default;
    // Starts signing in; SignedIn tells when it is done.
    virtual void SignIn(uint32_t flags = 0, IVestrelListener *listener = nullptr) = 0;
    virtual bool SignedIn() = 0;
    // The signed-in user, 0 when nobody is.
    virtual uint64_t GetUserID() = 0;
};

class IStats {
  public:
    virtual ~IStats() = default;
    // userID 0 means the signed-in user; the answer goes to `listener`, or to
    // the registered retrieve listeners when it is null.
    virtual void RequestUserStatsAndAchievements(uint64_t userID = 0,
                                                 IUserStatsAndAchievementsRetrieveListener *listener = nullptr) = 0;
    // Writes both outputs only when the achievement can be read.
    virtual void GetAchievement(const char *name, bool &unlocked, uint32_t &unlockTime, uint64_t userID = 0) = 0;
    virtual void SetAchievement(const char *name) = 0;
    virtual void ClearAchievement(const char *name) = 0;
    virtual void StoreStatsAndAchievements(IStatsAndAchievementsStoreListener *listener = nullptr) = 0;
    // Write a NUL-terminated text of at most `size` bytes.
    virtual void GetAchievementDisplayName(const char *name, char *buffer, uint32_t size) = 0;
    virtual void GetAchievementDescription(const char *name, char *buffer, uint32_t size) = 0;
};

class IListenerRegistrar {
  public:
    virtual ~IListenerRegistrar() = default;
    virtual void Register(ListenerType type, IVestrelListener *listener) = 0;
    virtual void Unregister(ListenerType type, IVestrelListener *listener) = 0;
};

VESTREL_API void Init(const InitOptions &options);
VESTREL_API const IError *GetError();
VESTREL_API IUser *User();
VESTREL_API IStats *Stats();
VESTREL_API IListenerRegistrar *ListenerRegistrar();
VESTREL_API void ProcessData();
VESTREL_API void Shutdown();

// A listener that is registered for its type for exactly its own lifetime,
// with the registrar that `registrar` returns (none when it returns null).
template <typename Listener, IListenerRegistrar *(*registrar)() = ListenerRegistrar>
class SelfRegisteringListener : public Listener {
  public:
    SelfRegisteringListener()
    {
        if (IListenerRegistrar *r = registrar()) r->Register(Listener::GetListenerType(), this);
    }
    ~SelfRegisteringListener() override
    {
        if (IListenerRegistrar *r = registrar()) r->Unregister(Listener::GetListenerType(), this);
    }
    SelfRegisteringListener(const SelfRegisteringListener &) = delete;
    SelfRegisteringListener &operator=(const SelfRegisteringListener &) = delete;
};

}  // namespace vestrel::api
