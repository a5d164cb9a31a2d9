/*
 * Builds the start-up scene's object tree in code and wires it to the GameMasterStartUp component.
 * The hub's object comes first; the canvas and its panels follow, and references to the parts the
 * component works with are stored in its fields. Clicks travel back to it through member-function
 * pointers. The two definition functions wrap the builders in lambdas, so the scene list can run
 * them whenever a scene is loaded.
 */
#include "session/StartUpScene.h"

#include <tuple>

#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "session/FirebaseRemoteConfig.h"
#include "session/LoadingHomeScene.h"
#include "session/Localize.h"

namespace sf {
namespace {

// A null parent leaves the new object at the root of the scene, as the canvas needs.
GameObject& CreateChild(Engine& engine, std::string name, GameObject* parent, bool isActive = true) {
    GameObject& object = engine.CreateGameObject(std::move(name));
    if (parent != nullptr) object.transform().SetParent(&parent->transform(), false);
    object.SetActive(isActive);
    return object;
}

// A label showing the term of `key`. The language is loaded after the scene is
// built, so the English text stands until the label is first shown, which fills it.
GameObject& CreateLabel(Engine& engine, std::string name, std::string key, std::string english,
                        GameObject* parent, bool isActive) {
    GameObject& object = CreateChild(engine, std::move(name), parent, isActive);
    object.AddComponent<Label>(std::move(english));
    object.AddComponent<Localize>(std::move(key));
    return object;
}

// A button whose click runs `onClick` on the live start-up component.
void CreateButton(Engine& engine, std::string name, std::string key, std::string english, GameObject& parent,
                  void (GameMasterStartUp::*onClick)()) {
    GameObject& object =
        CreateLabel(engine, std::move(name), std::move(key), std::move(english), &parent, true);
    object.AddComponent<Button>()->onClick.AddListener([onClick] {
        // Looked up at the click and not captured when the button is built, so the button holds no
        // pointer that could go stale, and a click while there is no component does nothing.
        if (GameMasterStartUp* startUp = GameMasterStartUp::staticScript) (startUp->*onClick)();
    });
}

}  // namespace

void BuildStartUpScene(Engine& engine, const StartUpSceneSettings& settings) {
    // The hub's object: created once; a fresh copy of scene 0 (after an account
    // deletion) gets a new one when the old one is gone.
    GameObject& hub = engine.CreateGameObject("GameMaster");
    hub.AddComponent<FirebaseRemoteConfig>(settings.remoteConfig, settings.remoteConfigCache);
    // The component is added before the objects it points at exist. Its fields are filled one by
    // one further down, so nothing it runs while being added may use them.
    GameMasterStartUp* startUp = hub.AddComponent<GameMasterStartUp>(settings.startUp);
    // Runs before the canvas is built: the callback can add components to the hub, but the
    // start-up component's references are not filled in yet.
    if (settings.decorateHub) settings.decorateHub(hub);

    GameObject& canvas = CreateChild(engine, "Canvas", nullptr);
    startUp->objTxtInitGame =
        CreateLabel(engine, "txtInitGame", "INITIALIZING_GAME", "Initializing game...", &canvas, false).ref();
    startUp->objTxtLoadConfig = CreateLabel(engine, "txtLoadConfig", "LOADING_CONFIGURATION",
                                            "Loading configuration...", &canvas, false)
                                    .ref();
    startUp->objTxtConnectServer = CreateLabel(engine, "txtConnectServer", "CONNECTING_TO_SERVER",
                                               "Connecting to server...", &canvas, false)
                                       .ref();
    startUp->objIndicatorLoading = CreateChild(engine, "IndicatorLoading", &canvas, false).ref();

    GameObject& error = CreateLabel(engine, "LoadDataError", "CAN_NOT_CONNECT",
                                    "Cannot connect to the server", &canvas, true);
    CreateButton(engine, "btnRetry", "RETRY", "Retry", error, &GameMasterStartUp::OnClickRetryLoadData);
    CreateButton(engine, "btnSkip", "SKIP", "Skip", error, &GameMasterStartUp::OnSkipCheckData);
    // The buttons stay switched on themselves and only their panel is turned off, so switching the
    // panel on is enough to show the whole group.
    error.SetActive(false);
    startUp->objLoadDataError = error.ref();

    GameObject& gender = CreateLabel(engine, "PanelSelectGender", "CHOOSE_YOUR_CHARACTER",
                                     "Choose your character", &canvas, true);
    auto* group = gender.AddComponent<ToggleGroup>();
    for (const auto& [name, key, english] : {std::tuple{"ToggleGenderMale", "GENDER_MALE", "Male"},
                                             std::tuple{"ToggleGenderFemale", "GENDER_FEMALE", "Female"}}) {
        auto* toggle = CreateLabel(engine, name, key, english, &gender, true).AddComponent<Toggle>();
        toggle->SetGroup(group);
        // `name` is a plain character pointer here. The string_view makes this compare the text,
        // as two pointers to equal literals need not be equal.
        if (std::string_view(name) == "ToggleGenderMale") {
            // Male is preselected, so confirming without touching a toggle still finds a choice.
            // It is set after the toggle has joined its group.
            toggle->SetIsOnWithoutNotify(true);
            startUp->ToggleGenderMale = toggle->ref().Cast<Toggle>();
        } else {
            startUp->ToggleGenderFemale = toggle->ref().Cast<Toggle>();
        }
    }
    CreateButton(engine, "btnSelectGender", "CONFIRM", "Confirm", gender,
                 &GameMasterStartUp::OnClickSelectGender);
    gender.SetActive(false);
    startUp->PanelSelectGender = gender.ref();

    GameObject& loading = CreateChild(engine, "LoadingHomeScene", &canvas, true);
    auto* loader = loading.AddComponent<LoadingHomeScene>();
    loader->imageProgressBar = CreateChild(engine, "imageProgressBar", &loading).AddComponent<Image>();
    // Turned off after the loader has its progress bar, so whoever switches the screen on through
    // the start-up component finds it complete.
    loading.SetActive(false);
    startUp->objLoadingHomeScene = loading.ref();
}

// The object gets no components; the log line is what shows that the hand-over got this far.
void BuildHomeHandOverScene(Engine& engine) {
    engine.CreateGameObject("HomeController");
    Log("Home scene loaded");
}

// The lambda keeps its own settings and passes them on as const, so a rebuilt scene starts from
// the same values. Pointers are copied as pointers: the remote configuration, its cache and
// whatever decorateHub captured must live as long as the scene can still be built.
SceneDefinition StartUpSceneDefinition(StartUpSceneSettings settings) {
    return {"Start",
            [settings = std::move(settings)](Engine& engine) { BuildStartUpScene(engine, settings); }};
}

SceneDefinition HomeHandOverSceneDefinition() {
    return {"Home", [](Engine& engine) { BuildHomeHandOverScene(engine); }};
}

}  // namespace sf
