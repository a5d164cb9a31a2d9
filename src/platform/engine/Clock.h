// Where the engine reads real time from. The frame loop of the game uses the
// steady system clock; tests use a manual clock they advance themselves, so
// nothing in a test ever depends on how fast the machine is.
#pragma once

namespace sf {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since an arbitrary fixed origin; never decreases.
    virtual double Seconds() const = 0;
};

class SteadyClock : public Clock {
public:
    double Seconds() const override;
};

class ManualClock : public Clock {
public:
    double Seconds() const override { return now; }
    // Negative or non-finite steps are ignored so time never runs backwards.
    void Advance(double seconds);

private:
    double now = 0;
};

}  // namespace sf
