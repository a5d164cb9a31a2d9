// Keeps the ENet library initialised for as long as any holder lives; the server
// front and every room client hold one, so their order of creation never matters.
#pragma once

namespace sf {

class EnetLibrary {
public:
    EnetLibrary();
    ~EnetLibrary();
    EnetLibrary(const EnetLibrary&) = delete;
    EnetLibrary& operator=(const EnetLibrary&) = delete;

    bool isReady() const { return isReadyValue; }

private:
    bool isReadyValue = false;
};

}  // namespace sf
