#pragma once

// A card that shows values in the units of the configuration and redraws
// when the user changes them.
class IOnConfigChanged
{
public:
    virtual ~IOnConfigChanged() = default;
    virtual void onConfigChanged() = 0;
};
