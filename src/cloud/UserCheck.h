// Finds the device's user at start-up: queries "users" for the record whose
// "uuid" is the device id and, when one is found, takes its key as the local user
// id and copies its progress into the local profile. The database hands the
// device its token with the answer. A check can be dropped while on its way (the
// player skipped it and a new user is being made): its answer then changes nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "cloud/CloudDatabase.h"

namespace sf {

enum class UserCheckResult {
    Error,     // network or HTTP error, or an answer that is not JSON: the start-up shows its error panel
    NotFound,  // no data or no usable record: a new user is created
    Found,     // the record's values are now the local profile's
};

class UserCheck {
public:
    explicit UserCheck(CloudDatabase& database);

    void CheckUserExist(std::string uuid, std::function<void(UserCheckResult)> onAnswered);
    // Every check sent before this call is dropped: its late answer is logged, and
    // neither restores a record, keeps a token nor reaches its caller.
    void DropPendingChecks() { ++checkGeneration; }

    // Copies a record's progress into the hub and the store, with the defaults of
    // missing members ("Player", level 1, 100 coins...). Also used by recovery.
    static void RestoreUserRecord(const std::string& userId, const CloudJson& record);

private:
    CloudDatabase& database;
    std::uint64_t checkGeneration = 0;
};

}  // namespace sf
