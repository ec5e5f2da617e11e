#pragma once

#include <string>

#include "engine/base/Ref.h"

// The device id under which the per-user statistics are kept and uploaded.
class DeviceIdUtils : public engine::Ref {
public:
    DeviceIdUtils() = default;
    ~DeviceIdUtils() override = default;

    // The settled id ("diu_did_21038" in the settings store) or, until one is settled, the id
    // the Java side delivered: an id of exactly 50 characters is replaced by the device's
    // shared id and never stored; any other non-empty id is stored once and kept from then on.
    // "" while no id is known.
    static std::string getDeviceId();
};
