#pragma once
// The hub of the game scene: holds the scene references of the delivery loop, the car switch,
// the HUD and the weather; loads the stored progress at the start, switches the levels, shows
// the secretary hints and the tutorial pages, and runs the packing countdown.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "game/shared/Order.h"

namespace engine {
class Button;
class Camera;
class Image;
class Label;
class Slider;
class WorldText;
class AudioSource;
} // namespace engine

namespace packages::minimap {
class MinimapRoute;
class MinimapRenderer;
} // namespace packages::minimap
namespace packages::hud_markers {
class MarkerSystem;
}
namespace packages::car_physics {
class ChaseCamera;
}

namespace game {

class Drivable;
class SkyboxTransition;

class GameManager : public engine::Behaviour {
public:
    /// The registered hub of the current scene (empty once its object is destroyed).
    static inline engine::Handle<GameManager> Instance;

    // ---- fields, in the game's declaration order ----
    /// What routes, traffic, pedestrians, doors and look-at components centre on: the walker, then
    /// the car from the moment it is entered.
    engine::Handle<engine::Transform> ActivePlayer;
    engine::Handle<engine::GameObject> joystick;
    engine::Handle<engine::Button> interactionButton;
    /// Level objects in story order; the level number is the index.
    std::vector<engine::Handle<engine::GameObject>> Levels;
    int currentLevel = 0;
    /// Set by the first LevelManager that starts; never cleared while the scene lives.
    bool started = false;
    engine::Handle<engine::WorldText> GarageTitle;
    engine::Handle<engine::GameObject> DemoPanel;
    std::vector<engine::Handle<engine::GameObject>> Demos;
    int currentDemo = 0;
    engine::Handle<packages::hud_markers::MarkerSystem> navsystem;
    engine::Handle<engine::GameObject> CharacterControls;
    engine::Handle<engine::GameObject> VehicleCanvas;
    engine::Handle<engine::GameObject> HumanModel;
    engine::Handle<packages::car_physics::ChaseCamera> CarCamera;
    engine::Handle<engine::Camera> TpsCamera;
    engine::Handle<engine::Camera> VehicleCamera;
    engine::Handle<packages::minimap::MinimapRoute> RouteManager;
    engine::Handle<packages::minimap::MinimapRenderer> MapRenderer;
    engine::Handle<Drivable> lastCar;
    engine::Handle<engine::GameObject> SecretaryPanel;
    engine::Handle<engine::Label> SecretaryMessage;
    engine::Handle<engine::AudioSource> notificationSound;
    engine::Handle<engine::GameObject> PCPanel;
    engine::Handle<engine::Label> cashText;
    engine::Handle<engine::Label> gearText;
    /// Scene starting cash (the default when "Cash" is not stored), then the cash as shown here.
    float totalCash = 0;
    /// Scene starting gear (the default when "Gear" is not stored), then the current gear.
    float totalGear = 0;
    engine::Handle<engine::GameObject> deliveryInfoBox;
    /// Template of the deliverable box that packing produces.
    engine::Handle<engine::GameObject> box;
    engine::Handle<engine::Label> packagingText;
    engine::Handle<engine::Label> packageTimeText;
    /// Remaining packing seconds.
    float packagingTime = 0;
    /// Full packing time of the accepted order (s).
    float tempPackTime = 0;
    engine::Handle<engine::Slider> packFiller;
    bool isPackaging = false;
    std::vector<engine::Handle<engine::Transform>> spawnPoints;
    engine::Handle<engine::Transform> demoOrderPoint;
    engine::Handle<engine::GameObject> ShopPanel;
    engine::Handle<engine::GameObject> parkingIcon;
    engine::Handle<engine::Image> parkingFill;
    /// Seconds inside a delivery zone that fill the parking gauge.
    float parkingDuration = 0;
    float currentParkingDuration = 0;
    engine::Handle<SkyboxTransition> weatherHandler;
    engine::Handle<engine::GameObject> rainEffect;
    int boxInHandCapacity = 0;
    int boxInHandCount = 0;
    OrdersQueue acceptedOrder;

    // ---- hub, levels and hints ----
    /// Sets the hint text, shows the secretary panel and plays the notification sound.
    void SendSecretaryMessage(std::string message);
    /// Reports the level change (when the analytics reporter exists) and advances one level.
    void NextLevel();
    /// Advances one level without the reports.
    void SkipLevel();
    /// Opens the tutorial pages while "Demo" is 0.
    void ShowDemo();
    /// Moves the shown tutorial page by x (clamped to the pages).
    void ChangeDemo(int x);
    void SaveDemo();
    void ShowMREC();
    void HideMREC();
    void ShowInterstitial();
    void ChangeTimeScale(float f);
    void DeleteKey(std::string keyname);

    // ---- cash and gear ----
    /// Hands a signed amount to CashManager and shows the new total with one decimal.
    void AddCash(float f);
    /// Adds a signed amount to the gear (floored at 0), shows it without decimals and stores it.
    void AddGear(float f);

    // ---- computer, orders and packing ----
    void ShowPCPanel();
    /// Starts the packing countdown of an accepted order (replacing one that runs).
    void ShowDeliveryTimer(OrdersQueue orderdata, std::string packageDetails, float packageTime);
    /// Ends packing and clones the box at a random spawn point.
    void SpawnAdeliverable();
    /// Ends packing at once for 5 gear.
    void DeliverInstant();
    /// Routes the minimap from the active player to `pos`.
    void SetRouteDes(engine::Handle<engine::Transform> pos);
    void RemoveRouteDes();
    void SetDemoOrderPoint();

    // ---- carrying boxes, car switch and parking gauge (GameManagerCar.cpp) ----
    /// Carries the box (hand rig on, box destroyed) while the hands have room; else opens the shop.
    void HoldBoxInHand(engine::Handle<engine::GameObject> boxSpawned);
    /// Raises the hand capacity by one, to at most 3, and stores it.
    void IncreaseHandCapacity();
    /// Empties the hands (count 0, hand rig and carried models hidden).
    void LoadBoxesInCar();
    /// Hands control to the car: body, engine, active player, UI, cameras, markers and minimap.
    void EnterVehicle(engine::Handle<engine::GameObject> car);
    /// Throws, naming what is missing, unless `car` and this hub hold all that entering it needs;
    /// changes nothing.
    void CheckCanEnter(const engine::GameObject& car) const;
    /// Hands control back to the walker at the last car's exit point; the car stays ActivePlayer.
    void ExitVehicle();
    /// Toggles the lights of the car entered last; nothing before any entry.
    void SwitchLights();
    void ResetParkingFill();
    /// Adds the frame time as the caller sees it (the step inside physics callbacks) to the
    /// gauge; returns the fill, 0..1.
    float DoParkingFill();
    // ---- end of carrying boxes, car switch and parking gauge ----

    // ---- day and night (GameManagerWeather.cpp) ----
    /// Asks weatherHandler to fade to the day sky.
    void MakeDay();
    /// Asks weatherHandler to fade to the night sky.
    void MakeNight();
    /// Switches rainEffect on (true) or off.
    void MakeRain(bool b);
    // ---- end of day and night ----

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;

private:
    /// The end of packing: the box, the route and the delivery point, for 5 gear.
    void FinishPacking();
};

void RegisterGameManager();
// Carrying boxes, car switch and parking gauge: their operations and the fields navsystem and
// CarCamera, added to the registered GameManager (call after RegisterGameManager).
void RegisterGameManagerCar();
// Day and night: the fields weatherHandler and rainEffect and the operations MakeDay, MakeNight
// and MakeRain, added to the registered GameManager (call after RegisterGameManager).
void RegisterGameManagerWeather();

} // namespace game
