// Creates a new user: allocates an id from the counter "LastUserId" (counter × 100
// + a random number from 0 to 99) and writes the new record and the local identity.
// The counter is raised with a PUT of value + 1 that the database takes only when
// the counter still holds value, so two devices never draw from one counter value:
// the one refused reads the counter again. The raise answers a short-lived claim
// ("X-Cloud-Claim"), which the record's PUT carries as its "claim" parameter: the
// database creates a record only at an id its creator allocated, and never replaces one.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include "cloud/CloudDatabase.h"

namespace sf {

enum class UserCreationResult {
    Failed,   // any cloud error on the way: the start-up shows its error panel
    Created,  // record written, local identity stored: the start-up shows the gender panel
};

using UserCreationCallback = std::function<void(UserCreationResult)>;

class UserCreation {
public:
    UserCreation(CloudDatabase& database, std::string deviceId, std::uint32_t randomSeed);

    // Allocates an id and goes on with CreateNewUserData.
    void InitUserData(UserCreationCallback onDone);
    void CreateNewUserData(std::string userId, UserCreationCallback onDone);

    // Counter reads after a refused raise before allocation gives up.
    static constexpr int kMaxAllocationAttempts = 16;

private:
    void ReadCounter(int attempt, UserCreationCallback onDone);
    void RaiseCounter(std::int64_t counter, int attempt, UserCreationCallback onDone);

    CloudDatabase& database;
    const std::string deviceId;
    std::mt19937 random;
    std::string claim;  // from the latest counter raise, spent by the next creation
};

}  // namespace sf
