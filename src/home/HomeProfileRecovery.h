// Account recovery on the settings page: the player picks a source (the
// leaderboard platform's id or the social id), the accounts that source's index
// lists are shown (never the player's own), and one is copied into the local
// profile, keeping this player's id and name. The social id is the one the
// social-login service vouches for in its current session, asked afresh each
// time, not one remembered on the device; only an account of the list read for
// that id can be copied, and only that account's record is read.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "cloud/CloudJson.h"
#include "platform/engine/Component.h"

namespace sf {

class GameObject;

// One entry of the recovery list.
class ItemRecoveryAccount : public Component {
public:
    std::string currUserId;
    std::string userName;
    std::int32_t userLevel = 1;
    std::string userAvatar;
    std::int32_t itemPolicerId = 0;
    std::int32_t itemGangsterId = 0;

    // Loads the user's record and shows it; no record hides the entry.
    void FillUserDataFromDB(const std::string& userId);
    void OnClickRecovery();

    // The character icon shown when the record has no picture address.
    std::string IconName() const;
};

class HomeProfileRecovery : public Component {
public:
    static inline HomeProfileRecovery* staticScript = nullptr;
    static constexpr std::string_view kEntryTemplate = "UI/Home/ItemRecoveryAccount";

    ~HomeProfileRecovery() override;
    void Awake() override;
    void OnDestroy() override;

    void OnClickRecoverAccount();
    void OnClickHideRecoverAccount();
    void OnClickRecoverByGameCenter();
    void OnClickRecoverByFacebook();
    void OnClickHidePanelSelectRecoverAccount();
    void OnClickCloseRecoveryOnSuccess();

    // Copies the account into the local profile when it is one the last list offered.
    void Recover(const std::string& userId);

    bool isLoading = false;
    bool isRecovering = false;

private:
    void OpenList();
    void ReceiveList(const std::optional<CloudJson>& entries);
    void CopyRecord(const CloudJson& record);
    void ShowNoData();
    GameObject* Find(std::string_view name) const;
    void SetActive(std::string_view name, bool isActive) const;

    // The accounts the current list offers; a new list or a closed panel forgets them.
    std::set<std::string> offeredIds;
    std::uint64_t listRequest = 0;
    bool hasRecovered = false;
};

}  // namespace sf
