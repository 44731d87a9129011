/*
 * Describes the car controller and the chase camera to the engine's type registry, giving their
 * names, fields and callable methods.
 */
#include "packages/car_physics/CarPhysics.h"

#include "engine/core/TypeRegistry.h"
#include "engine/physics/WheelCollider.h"
#include "packages/car_physics/CarController.h"
#include "packages/car_physics/ChaseCamera.h"

namespace packages::car_physics {

void RegisterCarPhysicsTypes() {
    auto& r = engine::TypeRegistry::Instance();
    // The numbers repeat the values of DriveType in CarController.h and have to change together
    // with them.
    r.AddEnum<DriveType>("DriveType", {{"FrontWheels", 0}, {"RearWheels", 1}, {"AllWheels", 2}});
    // The running-engine flag, the last inputs and the rigid body are not listed: they are runtime
    // state. Since the flag starts off, setting canControl is not enough to drive; StartEngine has
    // to be called too.
    r.AddComponent<CarController, engine::Behaviour>("CarController")
        .Field("wheels", &CarController::wheels)
        .Field("wheelModels", &CarController::wheelModels)
        .Field("driveType", &CarController::driveType)
        .Field("motorTorque", &CarController::motorTorque)
        .Field("reverseTorque", &CarController::reverseTorque)
        .Field("brakeTorque", &CarController::brakeTorque)
        .Field("handbrakeTorque", &CarController::handbrakeTorque)
        .Field("coastBrakeTorque", &CarController::coastBrakeTorque)
        .Field("parkingBrakeTorque", &CarController::parkingBrakeTorque)
        .Field("maxSteerAngle", &CarController::maxSteerAngle)
        .Field("steerAtTopSpeed", &CarController::steerAtTopSpeed)
        .Field("topSpeed", &CarController::topSpeed)
        .Field("topReverseSpeed", &CarController::topReverseSpeed)
        .Field("centerOfMassOffset", &CarController::centerOfMassOffset)
        .Field("touchControls", &CarController::touchControls)
        .Field("canControl", &CarController::canControl)
        .Method("StartEngine", &CarController::StartEngine)
        .Method("StopEngine", &CarController::StopEngine)
        .Method("SetCanControl", &CarController::SetCanControl);
    // Each string is paired by hand with its member: the compiler catches a member that was
    // renamed, but not a string that no longer matches it.
    r.AddComponent<ChaseCamera, engine::Behaviour>("ChaseCamera")
        .Field("playerCar", &ChaseCamera::playerCar)
        .Field("distance", &ChaseCamera::distance)
        .Field("height", &ChaseCamera::height)
        .Field("lookHeight", &ChaseCamera::lookHeight)
        .Field("followTime", &ChaseCamera::followTime)
        .Method("Snap", &ChaseCamera::Snap);
}

} // namespace packages::car_physics
